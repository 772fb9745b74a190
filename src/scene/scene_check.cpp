// The scene checker. It walks the text as ParseScene does (headers on lines
// 0..254, blocks up to the first "end", lines normalised and split with the
// reader's own NormalizeLine, NextWord and number reader) and keeps, for every
// line, the first thing worth saying about it. The count pass matters only
// where it disagrees with the parse pass: lines that start with an object
// keyword without opening a block, and "texture" lines outside blocks.
#include "scene/scene_check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "platform/escaped_text.h"
#include "scene/closest_word.h"
#include "scene/float_text.h"
#include "scene/next_word.h"
#include "scene/scene.h"
#include "scene/scene_keywords.h"
#include "scene/scene_reader.h"
#include "scene/texture.h"
#include "scene/value_reader.h"
#include "scene/view_check.h"

namespace scene {
namespace {

// A word of the scene in quotes, every byte a terminal would act on escaped.
std::string Quoted(std::string_view text) { return '"' + platform::EscapedText(text) + '"'; }

// Splits at every blank, as repeated NextWord calls would: two blanks in a row
// give an empty word between them.
std::vector<std::string> Fields(std::string_view text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t blank = text.find(' ', start);
    fields.emplace_back(
        text.substr(start, blank == std::string_view::npos ? blank : blank - start));
    if (blank == std::string_view::npos) return fields;
    start = blank + 1;
  }
}

// Outside a block a line is free text, and free text may well start with a
// property keyword ("Opacity 0.2 to 0.6 ..."). It is taken for a property line
// that lost its block only when it holds exactly the values one takes, all of
// them numbers.
bool LooksLikeProperty(std::string_view keyword, std::string_view rest, std::string_view line) {
  if (line.find(' ') == std::string_view::npos) return false;
  const std::vector<std::string> fields = Fields(rest);
  std::size_t wanted = 0;
  for (const std::string_view word : ObjectKeywords()) {
    if (const auto p = PropertyOf(*ObjectKindOf(word), keyword)) {
      wanted = static_cast<std::size_t>(std::max(p->values, 1));
    }
  }
  if (fields.size() != wanted) return false;
  if (keyword == "texture") return true;
  return std::all_of(fields.begin(), fields.end(), [](const std::string& f) {
    return !f.empty() && NumberLength(f) == f.size();
  });
}

bool IsIntegerProperty(std::string_view keyword) { return keyword == "color" || keyword == "d"; }

// What one property line reads: the value words in the reader's order (the
// last one repeating when too few are given) and the values they give.
struct ReadValues {
  std::vector<std::string> words;
  std::vector<float> floats;       // for float fields
  std::vector<std::int16_t> ints;  // for integer fields
};

ReadValues ReadLineValues(std::string rest, std::string_view keyword, int count) {
  ReadValues read;
  for (int k = 0; k < count; ++k) {
    read.words.push_back(NextWord(rest));
    if (IsIntegerProperty(keyword)) {
      read.ints.push_back(ReadInteger(read.words.back()));
    } else {
      read.floats.push_back(ReadFloat(read.words.back()));
    }
  }
  return read;
}

std::string ValuesText(const ReadValues& read) {
  std::string text;
  const std::size_t n = std::max(read.floats.size(), read.ints.size());
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0) text += ' ';
    text += read.ints.empty() ? ShortestFloatText(read.floats[k]) : std::to_string(read.ints[k]);
  }
  return text;
}

// What a property line sets when it is not read: the values an unset field
// keeps, as the line would write them (a solid's block opens with opacity 1).
std::string UnsetValues(const PropertyKeyword& property) {
  if (property.word == "opacity") return "1";
  std::string text = "0";
  for (int k = 1; k < property.values; ++k) text += " 0";
  return text;
}

// The values each property line of a block has set so far, by keyword (a
// line's integers as floats).
using BlockValues = std::map<std::string, std::vector<float>, std::less<>>;

float ValueOf(const BlockValues& values, std::string_view keyword, std::size_t k) {
  const auto it = values.find(keyword);
  return it == values.end() || it->second.size() <= k ? 0.0f : it->second[k];
}

void Fill(Vec3& v, const BlockValues& values, std::string_view keyword) {
  v = {ValueOf(values, keyword, 0), ValueOf(values, keyword, 1), ValueOf(values, keyword, 2)};
}
void Fill(float& v, const BlockValues& values, std::string_view keyword) {
  v = ValueOf(values, keyword, 0);
}
// The integers were read as 16-bit values, so the float holds one exactly.
void Fill(std::int16_t& v, const BlockValues& values, std::string_view keyword) {
  v = static_cast<std::int16_t>(ValueOf(values, keyword, 0));
}

// The record the block's own lines fill, as the reader fills it, and what
// its "end" works out: an unset field stays 0.
template <typename Record>
Record RecordOf(const BlockValues& values) {
  Record r{};
  std::apply([&](const auto&... field) { (Fill(r.*field.member, values, field.word), ...); },
             RecordText<Record>::fields);
  if constexpr (requires { RecordText<Record>::Close(r); }) RecordText<Record>::Close(r);
  return r;
}

class Checker {
 public:
  Checker(const SceneText& text, const CheckContext& context)
      : text_(text), context_(context), found_(context.found) {}

  std::vector<SceneWarning> Run();

 private:
  struct OpenBlock {
    ObjectKind kind;
    int headerLine;
    bool swallowing = false;  // a header inside it has been reported
    BlockValues values;
  };

  void Warn(int line, std::string text) {
    if (warned_[static_cast<std::size_t>(line)]) return;
    warned_[static_cast<std::size_t>(line)] = true;
    warnings_.push_back({line + 1, std::move(text)});
  }
  void OutsideBlock(int i, const std::string& line);
  void InsideBlock(int i, const std::string& line);
  void CheckProperty(int i, ObjectKind kind, const PropertyKeyword& property, std::string rest,
                     bool hasValues);
  void CloseBlock();
  // The warnings of a whole block (an object too small to be seen; none for
  // a block that swallowed others), and what the picture's checks need of it.
  void CheckShape(const OpenBlock& block);
  void TabWarning(int i, const std::string& line);
  // No light, nothing in view: at line 0, for the whole picture.
  void CheckPicture();
  // Notes the name of a "texture" line; true when no earlier line named it.
  bool NewTextureName(const std::string& line);

  const SceneText& text_;
  const CheckContext& context_;
  const TextureFinder& found_;
  std::vector<Outline> solids_;
  int lights_ = 0;
  std::vector<SceneWarning> warnings_;
  std::array<bool, kSceneLines> warned_{};
  std::optional<OpenBlock> open_;
  std::set<std::string> textureNames_;     // second words of "texture" lines so far
  std::set<std::string> missingReported_;  // texture files already reported missing
};

std::vector<SceneWarning> Checker::Run() {
  for (int i = 0; i < kSceneLines; ++i) {
    const std::string line = NormalizeLine(text_.Line(i));
    if (line.find('\t') != std::string::npos) TabWarning(i, line);
    if (open_) {
      InsideBlock(i, line);
    } else {
      OutsideBlock(i, line);
    }
  }
  if (open_) {
    Warn(open_->headerLine, std::string(ObjectKeyword(open_->kind)) +
                                " block has no \"end\": it runs on to the end of the text");
    CheckShape(*open_);
  }
  CheckPicture();
  std::sort(warnings_.begin(), warnings_.end(),
            [](const SceneWarning& a, const SceneWarning& b) { return a.line < b.line; });
  return std::move(warnings_);
}

// Only the blank separates words: a tab sticks to the words around it.
void Checker::TabWarning(int i, const std::string& line) {
  const auto fields = Fields(line);
  const auto word = std::find_if(fields.begin(), fields.end(), [](const std::string& f) {
    return f.find('\t') != std::string::npos;
  });
  std::string what = "the tab is part of the word";
  if (open_ && word == fields.begin()) {
    const std::string keyword = word->substr(0, word->find('\t'));
    if (const auto property = PropertyOf(open_->kind, keyword)) {
      what = "this is no " + Quoted(keyword) + " line, so the " + keyword +
             (open_->values.count(keyword) ? " keeps its earlier value"
                                           : " stays " + UnsetValues(*property));
    }
  } else if (open_ && PropertyOf(open_->kind, fields.front())) {
    what = IsIntegerProperty(fields.front()) ? "it reads as " + std::to_string(ReadInteger(*word))
                                             : "it reads as " + ShortestFloatText(ReadFloat(*word));
  }
  Warn(i, Quoted(*word) + " is one word (only blanks separate words): " + what);
}

void Checker::CheckPicture() {
  if (solids_.empty()) return;
  if (lights_ == 0) {
    warnings_.push_back({0,
                         "the scene has no light: there is no ambient light, so the picture "
                         "is black"});
  }
  if (context_.camera && std::none_of(solids_.begin(), solids_.end(), [&](const Outline& solid) {
        return MayBeInView(solid, *context_.camera);
      })) {
    const Camera& c = *context_.camera;
    warnings_.push_back({0, "every object is behind the camera or outside its view (from " +
                                ShortestFloatText(c.Xcam) + " " + ShortestFloatText(c.Ycam) + " " +
                                ShortestFloatText(c.Zcam) + ", angles " + std::to_string(c.Xang) +
                                " " + std::to_string(c.Yang) + "): the picture is black"});
  }
}

bool Checker::NewTextureName(const std::string& line) {
  std::string rest = line;
  NextWord(rest);
  return textureNames_.insert(NextWord(rest)).second;
}

void Checker::OutsideBlock(int i, const std::string& line) {
  if (const auto kind = ObjectKindOf(line)) {
    // Headers are looked for on lines 0..254 only.
    if (i < kSceneLines - 1) {
      open_ = OpenBlock{*kind, i, false, {}};
    } else {
      Warn(i, "a header on the last line opens no block: counted as an extra " +
                  std::string(ObjectKeyword(*kind)) + ", which stays empty");
    }
    return;
  }
  std::string rest = line;
  const std::string first = NextWord(rest);
  if (const auto kind = ObjectKindOf(first)) {
    Warn(i, "line starts with " + Quoted(first) + " but is not a header (a header holds " +
                Quoted(first) + " alone): counted as an extra " + first + ", which stays empty");
  } else if (first == "texture") {
    const bool counted = NewTextureName(line);
    Warn(i, counted ? "\"texture\" outside any block: ignored, but counted as a texture (an "
                      "empty slot)"
                    : "\"texture\" outside any block, line ignored");
  } else if (IsPropertyKeyword(first) && LooksLikeProperty(first, rest, line)) {
    Warn(i, Quoted(first) + " outside any block, line ignored");
  } else if (line == "end") {
    Warn(i, "\"end\" outside any block, ignored");
  } else if (line.find(' ') == std::string::npos && !line.empty()) {
    // A lone word that is nearly an object keyword is most likely a header.
    const std::string_view close = ClosestWord(line, ObjectKeywords());
    if (!close.empty()) {
      Warn(i, Quoted(line) + " is no object keyword, line ignored (did you mean " + Quoted(close) +
                  "?)");
    }
  }
}

void Checker::InsideBlock(int i, const std::string& line) {
  OpenBlock& block = *open_;
  const std::string_view kindName = ObjectKeyword(block.kind);
  const bool hasValues = line.find(' ') != std::string::npos;
  std::string rest = line;
  const std::string first = NextWord(rest);
  if (first == "end") {
    CloseBlock();
    return;
  }
  if (first == "texture") NewTextureName(line);
  if (const auto swallowed = ObjectKindOf(line)) {
    if (!block.swallowing) {
      Warn(i, Quoted(line) + " inside the " + std::string(kindName) + " block of line " +
                  std::to_string(block.headerLine + 1) + ", which has no \"end\" before it: this " +
                  line + " is lost, and its lines up to the next \"end\" are read into the " +
                  std::string(kindName));
    } else {
      Warn(i, Quoted(line) + " is still inside the " + std::string(kindName) + " block of line " +
                  std::to_string(block.headerLine + 1) + ": this " + line + " is lost too");
    }
    block.swallowing = true;
    return;
  }
  if (ObjectKindOf(first)) {
    Warn(i, "line starts with " + Quoted(first) + " but is not a header: ignored in the " +
                std::string(kindName) + " block, but counted as an extra " + first +
                ", which stays empty");
    return;
  }
  if (const auto property = PropertyOf(block.kind, first)) {
    CheckProperty(i, block.kind, *property, rest, hasValues);
    return;
  }
  // Lines of the swallowed blocks were reported with their header.
  if (block.swallowing || first.empty()) return;
  if (IsPropertyKeyword(first)) {
    Warn(i, "a " + std::string(kindName) + " block takes no " + Quoted(first) + ", line ignored");
    return;
  }
  std::vector<std::string_view> candidates{"end"};
  for (const PropertyKeyword& p : PropertiesOf(block.kind)) candidates.push_back(p.word);
  const std::string_view close = ClosestWord(first, candidates);
  Warn(i, "unknown property " + Quoted(first) + " in a " + std::string(kindName) +
              " block, line ignored" +
              (close.empty() ? "" : " (did you mean " + Quoted(close) + "?)"));
}

void Checker::CheckProperty(int i, ObjectKind kind, const PropertyKeyword& property,
                            std::string rest, bool hasValues) {
  const std::string keyword(property.word);
  OpenBlock& block = *open_;
  // Without a blank NextWord gives the keyword itself again as the value.
  if (property.values == 0) {
    const bool extra = Fields(rest).size() > 1;
    const std::string name = NextWord(rest);
    if (!hasValues) {
      Warn(i, "\"texture\" has no name: it reads the name \"texture\"");
    } else if (extra) {
      Warn(i, "\"texture\" takes one name; the rest of the line is ignored");
    }
    const std::string fileName = TextureFileName(name);
    if (found_ && !found_(fileName) && missingReported_.insert(fileName).second) {
      std::vector<std::string_view> names(context_.textureNames.begin(),
                                          context_.textureNames.end());
      const std::string_view close = ClosestWord(name, names);
      Warn(i, "texture " + Quoted(name) + " not found (the file " + fileName +
                  "): a render stops with \"File not found\"" +
                  (close.empty() ? "" : " (did you mean " + Quoted(close) + "?)"));
    }
    return;
  }
  const ReadValues read = ReadLineValues(rest, keyword, property.values);
  std::vector<float>& kept = block.values[keyword];
  kept.clear();
  for (const float f : read.floats) kept.push_back(f);
  for (const std::int16_t n : read.ints) kept.push_back(n);
  if (block.swallowing) return;
  const std::string valueCount =
      property.values == 1 ? "1 value" : std::to_string(property.values) + " values";
  if (!hasValues) {
    Warn(i, Quoted(keyword) + " has no value: it reads as " + ValuesText(read));
    return;
  }
  const std::vector<std::string> fields = Fields(rest);
  const auto readFields =
      std::min<std::size_t>(fields.size(), static_cast<std::size_t>(property.values));
  if (std::any_of(fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(readFields),
                  [](const std::string& f) { return f.empty(); })) {
    Warn(i, "two blanks in a row give an empty value, read as 0, and move the rest on: " +
                Quoted(keyword) + " reads " + ValuesText(read));
    return;
  }
  if (fields.size() < static_cast<std::size_t>(property.values)) {
    Warn(i, Quoted(keyword) + " takes " + valueCount + ", " + std::to_string(fields.size()) +
                " given: the last one repeats (it reads " + ValuesText(read) + ")");
    return;
  }
  if (fields.size() > static_cast<std::size_t>(property.values)) {
    Warn(i, Quoted(keyword) + " takes " + valueCount + ", " + std::to_string(fields.size()) +
                " given: the rest is ignored");
    return;
  }
  for (std::size_t k = 0; k < read.words.size(); ++k) {
    const std::string& word = read.words[k];
    if (NumberLength(word) != word.size()) {
      Warn(i, Quoted(word) + " is not a number: it reads as " +
                  (read.ints.empty() ? ShortestFloatText(read.floats[k])
                                     : std::to_string(read.ints[k])));
      return;
    }
    if (!read.ints.empty()) {
      const double exact = ReadNumber(word);
      if (exact > 32767.5 || exact < -32768.5) {
        Warn(i,
             "value out of range, reads as " + std::to_string(read.ints[k]) + ": " + Quoted(word));
        return;
      }
    } else if (std::isinf(read.floats[k])) {
      Warn(i, "value out of range, reads as " + std::string(read.floats[k] < 0 ? "-" : "") +
                  "infinity: " + Quoted(word));
      return;
    } else if (read.floats[k] == 0 && ReadNumber(word) != 0) {
      Warn(i, "value too small for a float, reads as 0: " + Quoted(word));
      return;
    }
  }
  if (keyword == "color" && kind != ObjectKind::kLight) {
    const int limits[3] = {31, 63, 31};
    for (int c = 0; c < 3; ++c) {
      if (read.ints[c] < 0 || read.ints[c] > limits[c]) {
        const bool over = read.ints[0] > 31 || read.ints[1] > 63 || read.ints[2] > 31;
        Warn(i, "color " + ValuesText(read) + " is outside 0..31/0..63/0..31: " +
                    (over ? "a lit channel past its maximum spills into the others and shows as "
                            "white"
                          : "a channel below 0 stays black"));
        return;
      }
    }
  }
  if (keyword == "normal") {
    const double x = read.floats[0], y = read.floats[1], z = read.floats[2];
    const double length = std::sqrt(x * x + y * y + z * z);
    // The normal is used as written, so its length scales the light the object
    // gets; a thousandth either way is what four written digits give.
    if (!(std::fabs(length - 1.0) <= 1e-3)) {
      char text[32];
      std::snprintf(text, sizeof text, "%.4g", length);
      Warn(i, std::string(ObjectKeyword(kind)) + " normal " + ValuesText(read) + " has length " +
                  text + ", not 1: it is used as written, so its light is scaled");
    }
  }
}

void Checker::CloseBlock() {
  CheckShape(*open_);
  open_.reset();
}

void Checker::CheckShape(const OpenBlock& block) {
  if (block.kind == ObjectKind::kLight) {
    ++lights_;
    // The colour is the light's strength: without one it lights nothing.
    const bool dark = ValueOf(block.values, "color", 0) == 0 &&
                      ValueOf(block.values, "color", 1) == 0 &&
                      ValueOf(block.values, "color", 2) == 0;
    if (dark && !block.swallowing) {
      Warn(block.headerLine, "light with colour 0 0 0 (none given?): it gives no light");
    }
    return;
  }
  Kinds::ForEach([&](auto k) {
    using Record = typename decltype(k)::Record;
    if constexpr (requires(const Record& r) { RecordText<Record>::OutlineOf(r); }) {
      if (k.kind != block.kind) return;
      Outline outline = RecordText<Record>::OutlineOf(RecordOf<Record>(block.values));
      // A block that swallowed others has been said; its values are theirs too.
      if (!outline.neverSeen.empty() && !block.swallowing)
        Warn(block.headerLine, outline.neverSeen);
      solids_.push_back(std::move(outline));
    }
  });
}

}  // namespace

std::vector<SceneWarning> CheckSceneText(const SceneText& text, const CheckContext& context) {
  return Checker(text, context).Run();
}

std::vector<SceneWarning> CheckSceneText(const SceneText& text, const TextureFinder& found) {
  return CheckSceneText(text, CheckContext{found, {}, std::nullopt});
}

std::vector<SceneWarning> CheckSceneLines(const SceneFileLines& file, const TextureFinder& found) {
  return CheckSceneLines(file, CheckContext{found, {}, std::nullopt});
}

std::vector<SceneWarning> CheckSceneLines(const SceneFileLines& file, const CheckContext& context) {
  const std::vector<std::string>& lines = file.lines;
  SceneText text;
  for (std::size_t i = 0; i < lines.size() && i < kSceneLines; ++i) {
    text.SetLine(static_cast<int>(i), lines[i]);
  }
  std::vector<SceneWarning> warnings = CheckSceneText(text, context);
  for (std::size_t i = 0; i < lines.size() && i < kSceneLines; ++i) {
    const std::string_view line = lines[i];
    // The file layer keeps only the start of a very long line; its length
    // in the file is told apart.
    const std::size_t length = i < file.lengths.size() ? file.lengths[i] : line.size();
    // Only what is cut matters: trailing blanks lose nothing.
    if (line.size() > kLineLength &&
        line.find_first_not_of(' ', kLineLength) != std::string::npos) {
      warnings.push_back({static_cast<int>(i) + 1,
                          "line of " + std::to_string(length) + " characters: cut after 80, " +
                              Quoted(line.substr(kLineLength)) + " is not read"});
    }
  }
  if (file.lastTextLine > kSceneLines) {
    warnings.push_back({kSceneLines + 1, "lines past 256 are not read: lines 257 to " +
                                             std::to_string(file.lastTextLine) + " are lost"});
  }
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const SceneWarning& a, const SceneWarning& b) { return a.line < b.line; });
  return warnings;
}

std::string FormatWarning(std::string_view file, const SceneWarning& warning) {
  // The text is escaped once more: a warning that shows scene bytes outside
  // quotes shows them as escapes too.
  const std::string line = warning.line > 0 ? ":" + std::to_string(warning.line) : "";
  return platform::EscapedText(file) + line + ": warning: " + platform::EscapedText(warning.text);
}

}  // namespace scene
