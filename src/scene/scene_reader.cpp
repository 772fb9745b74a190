// The scene text reader. Two passes over the text: CountObjects sizes the
// tables from every line whose first word is a keyword, ParseScene fills them
// from the blocks it finds. The passes disagree on purpose in a few places
// (a header followed by more words, a header on the last line, blocks swallowed
// by a block without "end"); the tables keep the count pass's size and the
// records the parse pass never reached stay all zero.
#include "scene/scene_reader.h"

#include <array>
#include <cmath>

#include "scene/next_word.h"
#include "scene/scene_keywords.h"
#include "scene/texture.h"
#include "scene/value_reader.h"

namespace scene {
namespace {

// Every object kind once, in one list: its header keyword, the member of
// ObjectCounts that counts it and its table in the Scene. The keywords are
// distinct, so a line matches at most one kind.
template <typename Visit>
void ForEachKind(Visit&& visit) {
  visit(ObjectKeyword(ObjectKind::kSphere), &ObjectCounts::sphereCount, &Scene::spheres);
  visit(ObjectKeyword(ObjectKind::kPlane), &ObjectCounts::planeCount, &Scene::planes);
  visit(ObjectKeyword(ObjectKind::kTriangle), &ObjectCounts::triangleCount, &Scene::triangles);
  visit(ObjectKeyword(ObjectKind::kBox), &ObjectCounts::boxCount, &Scene::boxes);
  visit(ObjectKeyword(ObjectKind::kLight), &ObjectCounts::lightCount, &Scene::lights);
  visit(ObjectKeyword(ObjectKind::kCone), &ObjectCounts::coneCount, &Scene::cones);
  visit(ObjectKeyword(ObjectKind::kCylinder), &ObjectCounts::cylinderCount, &Scene::cylinders);
}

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

void Apply(Sphere& r, std::string_view keyword, std::string& rest, ParseContext& ctx) {
  if (keyword == "position") {
    r.position = NextVec3(rest);
  } else if (keyword == "radius") {
    r.radius = NextFloat(rest);
  } else {
    ApplySurface(r.surface, keyword, rest, ctx);
  }
}

void Apply(Plane& r, std::string_view keyword, std::string& rest, ParseContext& ctx) {
  if (keyword == "normal") {
    r.normal = NextVec3(rest);
  } else if (keyword == "d") {
    r.d = NextInteger(rest);
  } else {
    ApplySurface(r.surface, keyword, rest, ctx);
  }
}

void Apply(Triangle& r, std::string_view keyword, std::string& rest, ParseContext& ctx) {
  if (keyword == "p1") {
    r.p1 = NextVec3(rest);
  } else if (keyword == "p2") {
    r.p2 = NextVec3(rest);
  } else if (keyword == "p3") {
    r.p3 = NextVec3(rest);
  } else {
    ApplySurface(r.surface, keyword, rest, ctx);
  }
}

void Apply(Box& r, std::string_view keyword, std::string& rest, ParseContext& ctx) {
  if (keyword == "p1") {
    r.p1 = NextVec3(rest);
  } else if (keyword == "p2") {
    r.p2 = NextVec3(rest);
  } else {
    ApplySurface(r.surface, keyword, rest, ctx);
  }
}

// Cones and cylinders read the same lines.
template <typename Upright>
void ApplyUpright(Upright& r, std::string_view keyword, std::string& rest, ParseContext& ctx) {
  if (keyword == "position") {
    r.position = NextVec3(rest);
  } else if (keyword == "radius") {
    r.radius = NextFloat(rest);
  } else if (keyword == "height") {
    r.height = NextFloat(rest);
  } else {
    ApplySurface(r.surface, keyword, rest, ctx);
  }
}
void Apply(Cone& r, std::string_view k, std::string& rest, ParseContext& ctx) {
  ApplyUpright(r, k, rest, ctx);
}
void Apply(Cylinder& r, std::string_view k, std::string& rest, ParseContext& ctx) {
  ApplyUpright(r, k, rest, ctx);
}

void Apply(Light& r, std::string_view keyword, std::string& rest, ParseContext&) {
  if (keyword == "position") {
    r.position = NextVec3(rest);
  } else if (keyword == "color") {
    r.color = NextColor(rest);
  }
}

void OpenRecord(Light&) {}
template <typename Solid>
void OpenRecord(Solid& r) {
  r.surface.opacity = 1.0f;
}

void CloseRecord(Sphere&) {}
void CloseRecord(Plane&) {}
void CloseRecord(Box&) {}
void CloseRecord(Cone&) {}
void CloseRecord(Cylinder&) {}
void CloseRecord(Light&) {}

void CloseRecord(Triangle& t) { DeriveTrianglePlane(t); }

// Reads the block that starts at line `i` into the next record of `table`,
// leaving `i` after its "end". A block still open when the text ends stops
// there and is closed as if the "end" followed: the record keeps what was read
// (a triangle gets its normal), which is what its author meant.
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

// The unit normal of e2 x e1 and the plane constant, in single precision in
// the order the tracer expects. Corners on one line (or so far out that the
// length is not finite) give the normal (0, 0, 0) and d 0 instead of NaN: the
// tracer meets a triangle only on a ray with D . n < 0, so it is never hit.
void DeriveTrianglePlane(Triangle& t) {
  const Vec3 e1{t.p2.x - t.p1.x, t.p2.y - t.p1.y, t.p2.z - t.p1.z};
  const Vec3 e2{t.p3.x - t.p1.x, t.p3.y - t.p1.y, t.p3.z - t.p1.z};
  const Vec3 n{e2.y * e1.z - e2.z * e1.y, e2.z * e1.x - e2.x * e1.z, e2.x * e1.y - e2.y * e1.x};
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(length > 0.0f) || !std::isfinite(length)) {
    t.normal = Vec3{};
    t.d = 0.0f;
    return;
  }
  t.normal = Vec3{n.x / length, n.y / length, n.z / length};
  t.d = t.normal.x * t.p1.x + t.normal.y * t.p1.y + t.normal.z * t.p1.z;
}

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
    ForEachKind([&](std::string_view keyword, auto count, auto) {
      if (first == keyword) {
        ++(counts.*count);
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
  ForEachKind([&](std::string_view, auto count, auto table) {
    Recreate(scene.*table, scene.counts.*count);
  });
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
    ForEachKind([&](std::string_view keyword, auto count, auto table) {
      if (line == keyword) ReadBlock(text, i, scene.*table, index.*count, ctx);
    });
  } while (i < kSceneLines - 1);
}

void BuildScene(const SceneText& text, Scene& scene, platform::DosFiles& files) {
  scene.counts = CountObjects(text);
  CreateTables(scene);
  ParseScene(text, scene, files);
}

}  // namespace scene
