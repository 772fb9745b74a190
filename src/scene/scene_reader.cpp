// The scene text reader. Two passes over the text: CountObjects sizes the
// tables from every line whose first word is a keyword, ParseScene fills them
// from the blocks it finds. The passes disagree on purpose in a few places
// (a header followed by more words, a header on the last line, blocks swallowed
// by a block without "end"); the tables keep the count pass's size and the
// records the parse pass never reached stay all zero.
#include "scene/scene_reader.h"

#include <array>
#include <tuple>

#include "scene/next_word.h"
#include "scene/scene_keywords.h"
#include "scene/texture.h"
#include "scene/value_reader.h"

namespace scene {
namespace {

// What a block needs besides its record: the texture table and its running count.
struct ParseContext {
  Scene& scene;
  platform::DosFiles& files;
  std::int16_t textureCount = 0;
};

// Each value is the next word of the rest of the line; NextWord's habit of
// repeating the last word when no blank is left makes missing values repeat
// the last one given.
float NextFloat(std::string& rest) { return ReadFloat(NextWord(rest)); }
std::int16_t NextInteger(std::string& rest) { return ReadInteger(NextWord(rest)); }

Vec3 NextVec3(std::string& rest) {
  Vec3 v;
  v.x = NextFloat(rest);
  v.y = NextFloat(rest);
  v.z = NextFloat(rest);
  return v;
}

std::array<std::int16_t, 3> NextColor(std::string& rest) {
  std::array<std::int16_t, 3> c{};
  for (auto& channel : c) channel = NextInteger(rest);
  return c;
}

void ApplySurface(SurfaceProps& s, std::string_view keyword, std::string& rest, ParseContext& ctx) {
  if (keyword == "color") {
    s.color = NextColor(rest);
  } else if (keyword == "texture") {
    s.textureSlot = FindTexture(ctx.scene, ctx.files, NextWord(rest), ctx.textureCount);
  } else if (keyword == "bumpity") {
    s.bumpity = NextFloat(rest);
  } else if (keyword == "opacity") {
    s.opacity = NextFloat(rest);
  } else if (keyword == "reflectivity") {
    s.reflectivity = NextFloat(rest);
  } else if (keyword == "specularity") {
    s.specularExponent = NextFloat(rest);
    s.specularStrength = NextFloat(rest);
  }
}

void Read(Vec3& v, std::string& rest) { v = NextVec3(rest); }
void Read(float& v, std::string& rest) { v = NextFloat(rest); }
void Read(std::int16_t& v, std::string& rest) { v = NextInteger(rest); }
void Read(std::array<std::int16_t, 3>& v, std::string& rest) { v = NextColor(rest); }

// The first of the record's own lines that `keyword` names fills its field;
// a solid's block reads any other keyword as a surface line.
template <typename Record>
void Apply(Record& r, std::string_view keyword, std::string& rest, ParseContext& ctx) {
  const bool own = std::apply(
      [&](const auto&... field) {
        return ((keyword == field.word && (Read(r.*field.member, rest), true)) || ...);
      },
      RecordText<Record>::fields);
  if constexpr (kIsSolid<Record>) {
    if (!own) ApplySurface(r.surface, keyword, rest, ctx);
  }
}

// A solid's block opens with opacity 1; a record that needs it works out the
// rest once its block closes.
template <typename Record>
void OpenRecord(Record& r) {
  if constexpr (kIsSolid<Record>) r.surface.opacity = 1.0f;
}

template <typename Record>
void CloseRecord(Record& r) {
  if constexpr (requires { RecordText<Record>::Close(r); }) RecordText<Record>::Close(r);
}

// Reads the block that starts at line `i` into the next record of `table`,
// leaving `i` after its "end". A block still open when the text ends stops
// there and is closed as if the "end" followed: the record keeps what was read
// (and gets what its "end" works out), which is what its author meant.
template <typename Record>
void ReadBlock(const SceneText& text, int& i, std::vector<Record>& table, std::int16_t& index,
               ParseContext& ctx) {
  ++index;
  // The count pass counts every header the parse pass can find, so the index
  // always has its record; a scratch record keeps a table that was sized
  // otherwise from being overrun.
  Record scratch{};
  Record& record = index < static_cast<int>(table.size()) ? table[index] : scratch;
  OpenRecord(record);
  while (i < kSceneLines) {
    std::string rest = NormalizeLine(text.Line(i));
    ++i;
    const std::string keyword = NextWord(rest);
    if (keyword == "end") break;
    Apply(record, keyword, rest, ctx);
  }
  CloseRecord(record);
}

template <typename Record>
void Recreate(std::vector<Record>& table, std::int16_t count) {
  if (count != 0) table.assign(static_cast<std::size_t>(count) + 1, Record{});
}

}  // namespace

std::string NormalizeLine(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = line.find_last_not_of(' ');
  std::string text(line.substr(first, last - first + 1));
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

ObjectCounts CountObjects(const SceneText& text) {
  ObjectCounts counts;
  // The second word of every "texture" line so far, wherever it stands.
  std::array<std::string, kSceneLines> textureNames;
  std::array<bool, kSceneLines> isTexture{};
  for (int i = 0; i < kSceneLines; ++i) {
    std::string rest = NormalizeLine(text.Line(i));
    const std::string first = NextWord(rest);
    bool isObject = false;
    Kinds::ForEach([&](auto k) {
      if (first == ObjectKeyword(k.kind)) {
        ++(counts.*k.count);
        isObject = true;
      }
    });
    if (!isObject && first == "texture") {
      textureNames[i] = NextWord(rest);
      isTexture[i] = true;
      bool seen = false;
      for (int j = 0; j < i && !seen; ++j)
        seen = isTexture[j] && textureNames[j] == textureNames[i];
      if (!seen) ++counts.textureCount;
    }
  }
  return counts;
}

void CreateTables(Scene& scene) {
  Kinds::ForEach([&](auto k) { Recreate(scene.*k.table, scene.counts.*k.count); });
  Recreate(scene.textures, scene.counts.textureCount);
}

void ParseScene(const SceneText& text, Scene& scene, platform::DosFiles& files) {
  ParseContext ctx{scene, files};
  ObjectCounts index;  // the running record index of every kind
  // Headers are looked for on lines 0..254 only: line 255 is read only as a
  // line inside a block.
  int i = 0;
  do {
    const std::string line = NormalizeLine(text.Line(i));
    ++i;
    Kinds::ForEach([&](auto k) {
      if (line == ObjectKeyword(k.kind)) ReadBlock(text, i, scene.*k.table, index.*k.count, ctx);
    });
  } while (i < kSceneLines - 1);
}

void BuildScene(const SceneText& text, Scene& scene, platform::DosFiles& files) {
  scene.counts = CountObjects(text);
  CreateTables(scene);
  ParseScene(text, scene, files);
}

}  // namespace scene
