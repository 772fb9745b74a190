// The scene checker: each fault the reader passes over in silence gives one
// warning on its line, a clean text gives none, and the keyword table the
// checker walks by is the one the reader acts on.
#include "scene/scene_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "scene/closest_word.h"
#include "scene/scene_keywords.h"
#include "scene/scene_reader.h"
#include "scene_files.h"

namespace scene {
namespace {

using testing::SceneFolder;
using testing::TextOf;

// Every texture name is found except "missing".
bool Found(std::string_view fileName) { return fileName != "missing.bsv"; }

// Joins the warnings one to a line under the made-up file name t.scn, so that a failed assertion
// prints all that the checker said and not only the entry compared.
std::string Describe(const std::vector<SceneWarning>& warnings) {
  std::string text;
  for (const SceneWarning& w : warnings) text += FormatWarning("t.scn", w) + "\n";
  return text;
}

// The texts are as short as a fault allows, so many of them also have no light or an object too
// small to be seen. The loop drops those side warnings before it counts, and each row still has to
// give its own warning exactly once.
TEST(CheckSceneText, EachFaultyLineGivesItsOneWarning) {
  struct Case {
    std::vector<std::string> lines;
    int line;  // of the one warning, from 1
    std::string text;
  };
  // The expected texts show how the reader splits a line: at each single blank, with the last
  // value repeated when some are lacking. "position 1  2 3" splits into 1, an empty value, 2 and
  // 3. A position takes the first three, hence 1 0 2, and the 3 falls off the end. "position 5"
  // has one value for three places and reads 5 5 5.
  const Case cases[] = {
      {{"sphere", "positon 0 0 20", "end"},
       2,
       "unknown property \"positon\" in a sphere block, line ignored (did you mean \"position\"?)"},
      {{"sphere", "xyzzy 1", "end"},
       2,
       "unknown property \"xyzzy\" in a sphere block, line ignored"},
      {{"light", "radius 3", "color 9 9 9", "end"},
       2,
       "a light block takes no \"radius\", line ignored"},
      {{"box", "texture wood 2", "end"},
       2,
       "\"texture\" takes one name; the rest of the line is ignored"},
      {{"sphere", "position 5", "end"},
       2,
       "\"position\" takes 3 values, 1 given: the last one repeats (it reads 5 5 5)"},
      {{"sphere", "specularity 8", "end"},
       2,
       "\"specularity\" takes 2 values, 1 given: the last one repeats (it reads 8 8)"},
      {{"sphere", "radius 2 3", "end"},
       2,
       "\"radius\" takes 1 value, 2 given: the rest is ignored"},
      {{"sphere", "radius", "end"}, 2, "\"radius\" has no value: it reads as 0"},
      {{"sphere", "texture", "end"}, 2, "\"texture\" has no name: it reads the name \"texture\""},
      {{"sphere", "radius 1,5", "end"}, 2, "\"1,5\" is not a number: it reads as 1"},
      {{"sphere", "color 31 x 0", "end"}, 2, "\"x\" is not a number: it reads as 0"},
      {{"sphere", "position 1  2 3", "end"},
       2,
       "two blanks in a row give an empty value, read as 0, and move the rest on: \"position\" "
       "reads 1 0 2"},
      {{"sphere", "position\t0 0 20", "end"},
       2,
       "\"position\\t0\" is one word (only blanks separate words): this is no \"position\" "
       "line, so the position stays 0 0 0"},
      {{"sphere", "radius 4", "radius\t5", "end"},
       3,
       "\"radius\\t5\" is one word (only blanks separate words): this is no \"radius\" line, so "
       "the radius keeps its earlier value"},
      {{"box", "opacity\t0.5", "end"},
       2,
       "\"opacity\\t0.5\" is one word (only blanks separate words): this is no \"opacity\" line, "
       "so the opacity stays 1"},
      {{"sphere", "position 1 2\t3 4", "end"},
       2,
       "\"2\\t3\" is one word (only blanks separate words): it reads as 2"},
      {{"\tsphere"},
       1,
       "\"\\tsphere\" is one word (only blanks separate words): the tab is part of the word"},
      {{"sphere 1"},
       1,
       "line starts with \"sphere\" but is not a header (a header holds \"sphere\" alone): counted "
       "as an extra sphere, which stays empty"},
      {{"Sphere of glass in front"},
       1,
       "line starts with \"sphere\" but is not a header (a header holds \"sphere\" alone): counted "
       "as an extra sphere, which stays empty"},
      {{"box", "cone of light", "end"},
       2,
       "line starts with \"cone\" but is not a header: ignored in the box block, but counted as an "
       "extra cone, which stays empty"},
      {{"texture marble is used below"},
       1,
       "\"texture\" outside any block: ignored, but counted as a texture (an empty slot)"},
      {{"sphere", "radius 5", "sphere", "radius 2", "end"},
       3,
       "\"sphere\" inside the sphere block of line 1, which has no \"end\" before it: this sphere "
       "is lost, and its lines up to the next \"end\" are read into the sphere"},
      {{"plane", "normal 0 1 0"},
       1,
       "plane block has no \"end\": it runs on to the end of the text"},
      {{"sphere", "color 255 128 0", "end"},
       2,
       "color 255 128 0 is outside 0..31/0..63/0..31: a lit channel past its maximum spills into "
       "the others and shows as white"},
      {{"cone", "color 0 64 0", "end"},
       2,
       "color 0 64 0 is outside 0..31/0..63/0..31: a lit channel past its maximum spills into the "
       "others and shows as white"},
      {{"box", "color -1 0 0", "end"},
       2,
       "color -1 0 0 is outside 0..31/0..63/0..31: a channel below 0 stays black"},
      {{"plane", "normal 0 2 0", "end"},
       2,
       "plane normal 0 2 0 has length 2, not 1: it is used as written, so its light is scaled"},
      {{"sphere", "texture missing", "end"},
       2,
       "texture \"missing\" not found (the file missing.bsv): a render stops with \"File not "
       "found\""},
      {{"sphere", "radius 1e39", "end"}, 2, "value out of range, reads as infinity: \"1e39\""},
      {{"cone", "height -1e39", "end"}, 2, "value out of range, reads as -infinity: \"-1e39\""},
      {{"plane", "d 40000", "end"}, 2, "value out of range, reads as 32767: \"40000\""},
      {{"sphere", "radius 1e-50", "end"}, 2, "value too small for a float, reads as 0: \"1e-50\""},
      {{"sphre"}, 1, "\"sphre\" is no object keyword, line ignored (did you mean \"sphere\"?)"},
      {{"position 0 0 20"}, 1, "\"position\" outside any block, line ignored"},
      {{"sphere", "end", "end"}, 3, "\"end\" outside any block, ignored"},
      {{"sphere", "ned"},
       2,
       "unknown property \"ned\" in a sphere block, line ignored (did you mean \"end\"?)"},
      {{"triangle", "p1 0 0 5", "p2 1 1 5", "p3 2 2 5", "end"},
       1,
       "triangle corners lie on one line: the triangle is never seen"},
      {{"sphere", "position 0 0 20", "end"},
       1,
       "sphere with radius 0 (none given?): it is never seen"},
      {{"cylinder", "radius 3", "end"}, 1, "cylinder of height 0 (none given?): it is never seen"},
      {{"cone", "height 4", "radius 0", "end"},
       1,
       "cone with radius 0 (none given?): it is never seen"},
      {{"box", "p1 0 0 10", "p2 4 4 10", "end"},
       1,
       "box with no volume (p1 and p2 share an x, y or z): it is never seen"},
  };
  // Faults of their own, said on a block's header or for the whole text: a
  // block left without "end", an object too small to be seen, no light.
  constexpr std::string_view kNoEnd = "has no \"end\": it runs on to the end of the text";
  for (const Case& c : cases) {
    // Found refuses only missing.bsv, so a texture warning can come from the one row that names it
    // and from no other.
    std::vector<SceneWarning> warnings = CheckSceneText(TextOf(c.lines), Found);
    std::erase_if(warnings, [&](const SceneWarning& w) {
      return w.text != c.text && (w.line == 0 || w.text.find(kNoEnd) != std::string::npos ||
                                  w.text.ends_with("it is never seen"));
    });
    // Has to be fatal, since the next two lines read warnings[0]. It also fails when a fault is
    // reported twice, or when a different warning on a numbered line comes along with it.
    ASSERT_EQ(warnings.size(), 1u) << c.text << "\n" << Describe(warnings);
    EXPECT_EQ(warnings[0].line, c.line) << Describe(warnings);
    EXPECT_EQ(warnings[0].text, c.text) << Describe(warnings);
  }
}

// The reader looks for headers up to index 254 but counts them on all 256 lines, so a header on
// the last line adds an empty record without a block to fill it.
TEST(CheckSceneText, HeaderOnTheLastLineOpensNoBlock) {
  // The other 255 lines stay empty, so whatever is reported comes from the header alone.
  std::vector<std::string> lines(kSceneLines);
  lines[255] = "cylinder";
  const auto warnings = CheckSceneText(TextOf(lines), Found);
  // Exactly one: neither a block without "end" nor a scene without light is reported beside it.
  ASSERT_EQ(warnings.size(), 1u) << Describe(warnings);
  EXPECT_EQ(warnings[0].line, 256);
  EXPECT_EQ(
      warnings[0].text,
      "a header on the last line opens no block: counted as an extra cylinder, which stays empty");
}

// Guards against false alarms. The text mixes comments, odd spacing and mixed case with values
// that sit at the edge of what is allowed, and one warning of any sort fails the test.
TEST(CheckSceneText, CleanTextsAndCommentsSayNothing) {
  // Several lines come close to a fault. The comment that starts with "Opacity" stands outside any
  // block, yet is not taken for a stray property as a bare "position 0 0 20" is. "END of the
  // sphere" closes its block, since only the first word counts there. The normal 0 0.6 0.8 has
  // length 1, as 0.36 + 0.64 = 1. Surface colour 31 63 31 is the highest allowed, and the light
  // keeps the scene from being called black.
  const std::vector<std::string> clean = {
      "A comment, and a blank line after it",
      "",
      "Opacity 0.2 to 0.6: a comment that starts with a keyword",
      "  SPHERE  ",
      "position 0 0 20",
      "radius 5",
      "color 31 63 31",
      "texture marble",
      "opacity 0.5",
      "specularity 20 0.5",
      "END of the sphere",
      "plane",
      "normal 0 0.6 0.8",
      "d -4",
      "end",
      "light",
      "position 0 10 0",
      "color 64 128 64",  // a light may be brighter than a surface colour
      "end",
      "triangle",
      "p1 0 0 5",
      "p2 1 0 5",
      "p3 0 1 5",
      "end",
  };
  const auto warnings = CheckSceneText(TextOf(clean), Found);
  EXPECT_TRUE(warnings.empty()) << Describe(warnings);
}

TEST(CheckSceneText, LinesOfASwallowedBlockAreReportedWithItsHeaderOnly) {
  const auto warnings = CheckSceneText(TextOf({"sphere", "radius 5", "plane", "normal 0 1 0",
                                               "d -4", "light", "color 9 9 9", "end"}),
                                       Found);
  // One warning for the whole text and one for each lost header. A fourth would mean that a line
  // inside a lost block was reported by itself.
  ASSERT_EQ(warnings.size(), 3u) << Describe(warnings);
  // The light lost in the sphere leaves the scene without one.
  EXPECT_EQ(warnings[0].line, 0);
  EXPECT_EQ(warnings[0].text,
            "the scene has no light: there is no ambient light, so the picture is black");
  EXPECT_EQ(warnings[1].line, 3);
  EXPECT_EQ(warnings[2].line, 6);
  // The second lost header gets the shorter wording "is still inside", but names the same open
  // block and the line where that block began.
  EXPECT_EQ(warnings[2].text,
            "\"light\" is still inside the sphere block of line 1: this light is lost too");
}

// What makes the whole picture black, from the camera it is taken from, and
// a texture name that is a slip of one a render would find.
TEST(CheckSceneText, BlackPicturesAndNearTextureNames) {
  // The scene that gives no warning: a ball ahead of the camera and a light with a colour. The
  // variants below each spoil one thing and edit by index, so the order matters: 1 is the ball's
  // position, 3 its "end" and 6 the light's colour. A line added in front would shift them all.
  const std::vector<std::string> ball = {"sphere", "position 0 0 20", "radius 5",       "end",
                                         "light",  "position 0 9 0",  "color 31 63 31", "end"};
  std::vector<std::string> behind = ball;
  // Only the sign of z changes, so the same ball is out of view for the camera at the origin and
  // in view for the one turned round.
  behind[1] = "position 0 0 -20";
  std::vector<std::string> aside = ball;
  aside[1] = "position 40 0 20";  // 90 degrees across: x up to z, and the ball's radius
  // The first four lines are the sphere block, so the light is left out altogether.
  std::vector<std::string> dark(ball.begin(), ball.begin() + 4);
  // A ceiling at y = 3 that faces up: the camera below sees its back.
  std::vector<std::string> backOfPlane = {"plane", "normal 0 1 0", "d 3", "end",
                                          "light", "color 9 9 9",  "end"};
  // A light with no colour gives none.
  std::vector<std::string> unlit = ball;
  // Removes the light's colour line. The block itself stays, so the warning is about a light that
  // gives nothing and not about a scene without one.
  unlit.erase(unlit.begin() + 6);
  std::vector<std::string> slip = ball;
  // Goes in before the sphere's "end", inside the block, where a texture is really looked up and a
  // missing file would stop a render.
  slip.insert(slip.begin() + 3, "texture chekcer");
  const std::string kNotInView =
      "every object is behind the camera or outside its view (from 0 0 0, angles 0 0): the "
      "picture is black";
  // The default camera stands at 0 0 0 with both angles 0, which are the numbers kNotInView spells
  // out.
  const Camera origin;
  const Camera turned{0, 0, 0, 0, 128};  // looking along -z
  struct Case {
    std::vector<std::string> lines;
    std::optional<Camera> camera;
    std::string text;  // of the one warning; empty for none
  };
  const Case cases[] = {
      {ball, origin, ""},
      {ball, std::nullopt, ""},
      {dark, origin, "the scene has no light: there is no ambient light, so the picture is black"},
      {behind, origin, kNotInView},
      {behind, turned, ""},
      {behind, std::nullopt, ""},  // no camera, no view to be outside
      {aside, origin, kNotInView},
      {backOfPlane, origin, kNotInView},
      {unlit, origin, "light with colour 0 0 0 (none given?): it gives no light"},
      {slip, origin,
       "texture \"chekcer\" not found (the file chekcer.bsv): a render stops with \"File not "
       "found\" (did you mean \"checker\"?)"},
  };
  // The context holds the test for a texture file, the names that may be suggested, and the camera
  // if there is one. Without a camera the checker says nothing about the view, which is why the
  // ball behind gives a warning in one row and none in another.
  for (const Case& c : cases) {
    // The lookup refuses just the misspelt file. "checker" is among the known names and differs
    // from "chekcer" by two swapped letters, so it is the name suggested.
    const CheckContext context{[](std::string_view f) { return f != "chekcer.bsv"; },
                               {"checker", "marble", "wood"},
                               c.camera};
    const auto warnings = CheckSceneText(TextOf(c.lines), context);
    // An empty text in the row stands for no warning at all, not for a warning without words.
    if (c.text.empty()) {
      EXPECT_TRUE(warnings.empty()) << c.lines[1] << "\n" << Describe(warnings);
    } else {
      ASSERT_EQ(warnings.size(), 1u) << c.lines[0] << " " << c.lines[1] << ": " << c.text;
      EXPECT_EQ(warnings[0].text, c.text);
    }
  }
  // A ball just inside the edge of the view is in it.
  std::vector<std::string> edge = ball;
  // The view's edge runs where x equals z. A centre at x 24, z 20 lies outside it by (24 - 20) /
  // 1.414, about 2.8, which is less than the radius 5, so part of the ball shows. At x 40 the
  // distance is about 14.1 and nothing does.
  edge[1] = "position 24 0 20";
  // No line here names a texture, so the context can do without a lookup function and without
  // names to suggest.
  EXPECT_TRUE(CheckSceneText(TextOf(edge), CheckContext{nullptr, {}, origin}).empty());
  EXPECT_EQ(FormatWarning("a.scn", {0, "x"}), "a.scn: warning: x");
}

// Covers what only the file's own lines can show. A SceneText holds 256 lines of 80 characters, so
// by the time a text is in one, the cut and the lost lines can no longer be seen.
TEST(CheckSceneLines, LongLinesAndLinesPast256) {
  SceneFileLines file;
  // Both long lines pass column 80, but only one loses anything. "radius 5" with 80 blanks has 88
  // characters and drops nothing but blanks, so it stays silent. "position 0 0 20" has 15
  // characters, 65 blanks bring it to 80, and "cut" makes 83.
  file.lines = {"sphere",
                "radius 5" + std::string(80, ' '),
                "position 0 0 20" + std::string(65, ' ') + "cut",
                "end",
                "light",
                "color 9 9 9",
                "end"};
  // The checker takes the extent of the file from this field, so seven lines are enough to stand
  // for a file of 281.
  file.lastTextLine = 281;
  const auto warnings = CheckSceneLines(file, Found);
  ASSERT_EQ(warnings.size(), 2u) << Describe(warnings);
  EXPECT_EQ(warnings[0].line, 3);
  EXPECT_EQ(warnings[0].text, "line of 83 characters: cut after 80, \"cut\" is not read");
  // Reported on the first line that is lost, 257, and once for the whole range rather than once a
  // line.
  EXPECT_EQ(warnings[1].line, 257);
  EXPECT_EQ(warnings[1].text, "lines past 256 are not read: lines 257 to 281 are lost");
}

TEST(ClosestWord, OnlyLikelySlips) {
  // "d" is here because it is so short: a single changed letter turns "x" or "e" into it, and
  // still neither may be taken for a slip of it.
  const std::string_view words[] = {"position", "radius", "end", "d"};
  struct Case {
    const char* word;
    const char* closest;
  };
  // A lacking letter ("radus"), two swapped ones ("ned") and a longer ending ("radiuses") are
  // close enough. "color" is like none of the words and gives an empty answer.
  const Case cases[] = {{"positon", "position"},
                        {"postion", "position"},
                        {"radus", "radius"},
                        {"ned", "end"},
                        {"x", ""},
                        {"color", ""},
                        {"en", "end"},
                        {"radiuses", "radius"},
                        {"e", ""}};
  for (const Case& c : cases) EXPECT_EQ(ClosestWord(c.word, words), c.closest) << c.word;
}

// The record a block of one line gives, as raw bytes.
template <typename Record>
std::string RecordBytes(const std::vector<Record>& table) {
  std::string bytes(sizeof(Record), '\0');
  // Record 1 is the first block's, as records are counted from 1. The call to at() throws if the
  // block gave no record, instead of reading past the table. Copying bytes is valid only while the
  // record types stay trivially copyable.
  std::memcpy(bytes.data(), &table.at(1), sizeof(Record));
  return bytes;
}

// Builds a scene from one block of the given kind with a single line in it and returns that
// block's record as bytes. Two results for the same kind can then be compared without naming any
// field.
std::string BlockBytes(ObjectKind kind, const std::string& line, SceneFolder& folder) {
  Scene scene;
  BuildScene(TextOf({std::string(ObjectKeyword(kind)), line, "end"}), scene, folder.files);
  std::string bytes;
  // Each kind keeps its records in a table of its own type, so the lambda is generic and k.table
  // is a pointer to the Scene member to read. Only the kind asked for fills the string.
  Kinds::ForEach([&](auto k) {
    if (k.kind == kind) bytes = RecordBytes(scene.*k.table);
  });
  return bytes;
}

// The checker's table against the reader: a keyword in a kind's list changes
// that kind's record, every other keyword leaves it as a block without it.
TEST(SceneKeywords, TheTableIsWhatTheReaderTakes) {
  SceneFolder folder;
  // A texture that cannot be found ends the program, so the file has to exist before any block
  // names it.
  folder.WriteTexture("seven.bsv", 7);
  // Gathers the properties of all kinds, so that each kind is also tried with words that belong
  // only to others. A word shared by several kinds appears more than once, which merely repeats a
  // check.
  std::vector<std::string_view> every;
  for (const std::string_view kind : ObjectKeywords()) {
    for (const PropertyKeyword& p : PropertiesOf(*ObjectKindOf(kind))) every.push_back(p.word);
  }
  for (const std::string_view name : ObjectKeywords()) {
    const ObjectKind kind = *ObjectKindOf(name);
    // The comparison needs a block that was opened, not a zeroed record, because opening a block
    // already sets its opacity to 1.
    const std::string empty = BlockBytes(kind, "", folder);
    for (const std::string_view word : every) {
      const bool taken = PropertyOf(kind, word).has_value();
      // 7 differs from the defaults 0 and 1, so a value that is taken shows in the record. Three
      // values suit all numeric properties, since those that take fewer ignore the rest.
      const std::string value = word == "texture" ? " seven" : " 7 7 7";
      // Fails both ways: when the table lists a word the reader ignores, and when the reader acts
      // on a word the table lacks.
      EXPECT_EQ(BlockBytes(kind, std::string(word) + value, folder) != empty, taken)
          << name << " " << word;
    }
  }
}

}  // namespace
}  // namespace scene
