// The editor's keys on the text: cursor moves, scrolling and the editing
// operations on whole 80-character lines, never past line 255.
#include "editor/text_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/editor_fixture.h"

namespace editor {
namespace {

using platform::scan::kDelete;
using platform::scan::kDown;
using platform::scan::kEnd;
using platform::scan::kHome;
using platform::scan::kInsert;
using platform::scan::kLeft;
using platform::scan::kPgDn;
using platform::scan::kPgUp;
using platform::scan::kRight;
using platform::scan::kUp;

using Lines = std::vector<std::pair<int, std::string>>;

// Lines count from 0 and columns from 1, so the top left corner of the text is {0, 1, 0, 1}.
struct View {
  int top, left, line, column;
  friend bool operator==(const View&, const View&) = default;
};

console::Key Ext(std::uint8_t scan) { return console::Key{true, scan}; }
// The cast goes through an unsigned byte so that a code such as 200 stays 200 where char is
// signed.
console::Key Chr(char c) { return console::Key{false, static_cast<std::uint8_t>(c)}; }

// A full line: 80 characters, none of them blank.
const std::string k80 =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!@#$%^&*()-+=[]{}<";

struct Case {
  const char* name;
  Lines before;
  View start;
  int insert;
  // Applied in order, and none of them may be one that leaves the editor, since Run expects false
  // from each.
  std::vector<console::Key> keys;
  Lines after;  // the whole text afterwards: every line not named is blank
  View end;
};

// Lines not named keep the blank content of a new SceneText, so a case lists only the lines that
// matter.
scene::SceneText MakeText(const Lines& lines) {
  scene::SceneText text;
  for (const auto& [i, s] : lines) text.SetLine(i, s);
  return text;
}

// Lists the non-blank lines with their numbers and without trailing blanks. Two texts give the
// same string exactly when their padded lines agree, and a failure prints a short list instead of
// 256 lines. The quotes make leading blanks visible.
std::string Describe(const scene::SceneText& text) {
  std::string out;
  for (int i = 0; i < scene::kSceneLines; ++i) {
    const auto line = text.Line(i);
    // Skipping blank lines first also guarantees that find_last_not_of below finds a character.
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    out += std::to_string(i) + ": '" + std::string(line.substr(0, line.find_last_not_of(' ') + 1)) +
           "'\n";
  }
  return out;
}

class TextKeysTest : public editor_test::EditorFixture {
 protected:
  void Run(const Case& c) {
    // Text and state are both set anew, so a case does not depend on what the one before it left
    // behind.
    state_.sceneText = MakeText(c.before);
    // The values are positional: top line, left column, cursor line, cursor column, insert flag.
    state_.editorState = {
        static_cast<std::int16_t>(c.start.top), static_cast<std::int16_t>(c.start.left),
        static_cast<std::int16_t>(c.start.line), static_cast<std::int16_t>(c.start.column),
        static_cast<std::int16_t>(c.insert)};
    for (const console::Key& k : c.keys)
      EXPECT_FALSE(ApplyEditorKey(state_.sceneText, state_.editorState, k)) << c.name;
    const EditorState& es = state_.editorState;
    // The expected text goes through MakeText as well, so that both sides have the same padding
    // before they are compared.
    EXPECT_EQ(Describe(state_.sceneText), Describe(MakeText(c.after))) << c.name;
    EXPECT_EQ((View{es.TopLine, es.LeftColumn, es.CursorLine, es.CursorColumn}), c.end) << c.name;
  }
};

TEST_F(TextKeysTest, CursorKeysKeepTheirRanges) {
  const Lines text = {{0, "hello"}, {1, k80}};
  const Case cases[] = {
      {"up on line 0", text, {0, 1, 0, 1}, 0, {Ext(kUp)}, text, {0, 1, 0, 1}},
      {"left at column 1", text, {0, 1, 0, 1}, 0, {Ext(kLeft)}, text, {0, 1, 0, 1}},
      {"backspace at line 0 column 1", text, {0, 1, 0, 1}, 0, {Chr(8)}, text, {0, 1, 0, 1}},
      {"down on line 255", text, {240, 1, 255, 3}, 0, {Ext(kDown)}, text, {240, 1, 255, 3}},
      {"right at column 80", text, {0, 41, 0, 80}, 0, {Ext(kRight)}, text, {0, 41, 0, 80}},
      {"down scrolls the view", text, {0, 1, 15, 1}, 0, {Ext(kDown)}, text, {1, 1, 16, 1}},
      {"up scrolls the view", text, {10, 1, 10, 1}, 0, {Ext(kUp)}, text, {9, 1, 9, 1}},
      {"right scrolls the view", text, {0, 1, 0, 40}, 0, {Ext(kRight)}, text, {0, 2, 0, 41}},
      {"left scrolls the view", text, {0, 5, 0, 5}, 0, {Ext(kLeft)}, text, {0, 4, 0, 4}},
      {"home", text, {0, 30, 0, 50}, 0, {Ext(kHome)}, text, {0, 1, 0, 1}},
      {"pgup from 10", text, {5, 1, 10, 1}, 0, {Ext(kPgUp)}, text, {0, 1, 0, 1}},
      {"pgup lets the view follow", text, {20, 1, 35, 1}, 0, {Ext(kPgUp)}, text, {19, 1, 19, 1}},
      {"pgup keeps a view that shows the cursor",
       text,
       {0, 1, 20, 1},
       0,
       {Ext(kPgUp)},
       text,
       {0, 1, 4, 1}},
      {"pgdn from 250", text, {240, 1, 250, 1}, 0, {Ext(kPgDn)}, text, {240, 1, 255, 1}},
      {"pgdn moves cursor and view", text, {0, 1, 5, 1}, 0, {Ext(kPgDn)}, text, {16, 1, 21, 1}},
      {"pgdn near the end", text, {230, 1, 235, 1}, 0, {Ext(kPgDn)}, text, {240, 1, 251, 1}},
      {"end of a blank line", text, {0, 1, 5, 7}, 0, {Ext(kEnd)}, text, {0, 1, 5, 1}},
      {"end of a short line", text, {0, 1, 0, 1}, 0, {Ext(kEnd)}, text, {0, 1, 0, 6}},
      {"end left of the view keeps it", text, {0, 20, 0, 30}, 0, {Ext(kEnd)}, text, {0, 20, 0, 6}},
      {"end of a full line", text, {0, 1, 1, 1}, 0, {Ext(kEnd)}, text, {0, 42, 1, 81}},
      {"right at column 81 stays", text, {0, 42, 1, 81}, 0, {Ext(kRight)}, text, {0, 42, 1, 81}},
      {"left from column 81", text, {0, 42, 1, 81}, 0, {Ext(kLeft)}, text, {0, 42, 1, 80}},
      {"insert toggles only the flag", text, {0, 1, 0, 3}, 0, {Ext(kInsert)}, text, {0, 1, 0, 3}},
      {"unknown keys",
       text,
       {0, 1, 0, 3},
       0,
       {Chr(7), Chr(static_cast<char>(200)), Ext(59)},
       text,
       {0, 1, 0, 3}},
  };
  for (const auto& c : cases) Run(c);
}

// A typed character moves the cursor one to the right, but never beyond column 80. From column 40
// to 41 the left column goes from 1 to 2 to keep the cursor in the window.
TEST_F(TextKeysTest, TypingInsertsOrOverwrites) {
  // Inserting at column 1 shifts the full line by one, which drops its 80th character.
  const std::string pushed = "X" + k80.substr(0, 79);
  // At column 80 the cursor stays put, so a second key acts on the same cell: in insert mode the Y
  // pushes the X off the line and only the Y remains. At column 81 the modes differ: overwriting
  // replaces column 80 and puts the cursor there, while inserting has no cell to use and changes
  // neither text nor cursor.
  const Case cases[] = {
      {"overwrite", {{0, "hello"}}, {0, 1, 0, 2}, 0, {Chr('a')}, {{0, "hallo"}}, {0, 1, 0, 3}},
      {"insert", {{0, "hello"}}, {0, 1, 0, 2}, 1, {Chr('a')}, {{0, "haello"}}, {0, 1, 0, 3}},
      {"insert pushes out column 80",
       {{0, k80}},
       {0, 1, 0, 1},
       1,
       {Chr('X')},
       {{0, pushed}},
       {0, 1, 0, 2}},
      {"overwrite at column 80 stays there",
       {{0, k80}},
       {0, 41, 0, 80},
       0,
       {Chr('X'), Chr('Y')},
       {{0, k80.substr(0, 79) + "Y"}},
       {0, 41, 0, 80}},
      {"insert at column 80 keeps pushing",
       {{0, "a"}},
       {0, 41, 0, 80},
       1,
       {Chr('X'), Chr('Y')},
       {{0, "a" + std::string(78, ' ') + "Y"}},
       {0, 41, 0, 80}},
      {"typing scrolls right",
       {},
       {0, 1, 0, 40},
       0,
       {Chr('q')},
       {{0, std::string(39, ' ') + "q"}},
       {0, 2, 0, 41}},
      {"overwrite at column 81 acts at 80",
       {{0, k80}},
       {0, 42, 0, 81},
       0,
       {Chr('X')},
       {{0, k80.substr(0, 79) + "X"}},
       {0, 42, 0, 80}},
      {"insert at column 81 loses the character",
       {{0, k80}},
       {0, 42, 0, 81},
       1,
       {Chr('X')},
       {{0, k80}},
       {0, 42, 0, 81}},
      {"code 127 is typed", {}, {0, 1, 0, 1}, 0, {Chr(127)}, {{0, "\x7f"}}, {0, 1, 0, 2}},
  };
  for (const auto& c : cases) Run(c);
}

TEST_F(TextKeysTest, BackspaceDeletesLeftOrJoinsWithTheLineAbove) {
  // With the four characters of "abcd" these 76 fill the line to exactly 80, so the "WXYZ" that
  // follows is what gets lost.
  const std::string tail = std::string(76, 'x');
  const Case cases[] = {
      {"delete left", {{0, "hello"}}, {0, 1, 0, 3}, 0, {Chr(8)}, {{0, "hllo"}}, {0, 1, 0, 2}},
      {"delete left scrolls",
       {{0, "hello"}},
       {0, 5, 0, 5},
       0,
       {Chr(8)},
       {{0, "helo"}},
       {0, 4, 0, 4}},
      {"join moves the lines up and keeps line 255",
       {{0, "ab"}, {1, "cd"}, {2, "ef"}, {255, "last"}},
       {0, 1, 1, 1},
       0,
       {Chr(8)},
       {{0, "abcd"}, {1, "ef"}, {254, "last"}, {255, "last"}},
       {0, 1, 0, 3}},
      {"join loses the excess",
       {{3, "abcd"}, {4, tail + "WXYZ"}},
       {0, 1, 4, 1},
       0,
       {Chr(8)},
       {{3, "abcd" + tail}},
       {0, 1, 3, 5}},
      {"join onto a blank line",
       {{1, "text"}},
       {0, 1, 1, 1},
       0,
       {Chr(8)},
       {{0, "text"}},
       {0, 1, 0, 1}},
      {"join of line 255",
       {{254, "a"}, {255, "b"}},
       {240, 1, 255, 1},
       0,
       {Chr(8)},
       {{254, "ab"}, {255, "b"}},
       {240, 1, 254, 2}},
      {"at column 81",
       {{0, k80}},
       {0, 42, 0, 81},
       0,
       {Chr(8)},
       {{0, k80.substr(0, 79)}},
       {0, 42, 0, 80}},
  };
  for (const auto& c : cases) Run(c);
}

// The effect depends on the cursor column against the length of the line. Up to the length, the
// character under the cursor goes; at length + 1 the next line is joined; further right nothing
// happens. So "ab" joins at column 3 but not at column 10, and a blank line, of length 0, joins at
// column 1. The cursor stays where it is.
TEST_F(TextKeysTest, DeleteRemovesOrJoinsWithTheLineBelow) {
  const Case cases[] = {
      {"remove under the cursor",
       {{0, "hello"}},
       {0, 1, 0, 2},
       0,
       {Ext(kDelete)},
       {{0, "hllo"}},
       {0, 1, 0, 2}},
      {"join just after the last character",
       {{0, "ab"}, {1, "cd"}, {2, "ef"}, {255, "z"}},
       {0, 1, 0, 3},
       0,
       {Ext(kDelete)},
       {{0, "abcd"}, {1, "ef"}, {254, "z"}, {255, "z"}},
       {0, 1, 0, 3}},
      {"join loses what does not fit",
       {{0, std::string(70, 'a')}, {1, "0123456789XYZ"}, {2, "next"}},
       {0, 1, 0, 71},
       0,
       {Ext(kDelete)},
       {{0, std::string(70, 'a') + "0123456789"}, {1, "next"}},
       {0, 1, 0, 71}},
      {"in the trailing blanks",
       {{0, "ab"}, {1, "cd"}},
       {0, 1, 0, 10},
       0,
       {Ext(kDelete)},
       {{0, "ab"}, {1, "cd"}},
       {0, 1, 0, 10}},
      {"on a blank line at column 1 joins",
       {{1, "cd"}},
       {0, 1, 0, 1},
       0,
       {Ext(kDelete)},
       {{0, "cd"}},
       {0, 1, 0, 1}},
      {"at the end of line 255",
       {{254, "a"}, {255, "b"}},
       {240, 1, 255, 2},
       0,
       {Ext(kDelete)},
       {{254, "a"}, {255, "b"}},
       {240, 1, 255, 2}},
      {"at column 81 of a full line joins and loses the next line",
       {{0, k80}, {1, "gone"}, {2, "kept"}},
       {0, 42, 0, 81},
       0,
       {Ext(kDelete)},
       {{0, k80}, {1, "kept"}},
       {0, 42, 0, 81}},
      {"at column 81 of a shorter line",
       {{0, "ab"}, {1, "cd"}},
       {0, 42, 0, 81},
       0,
       {Ext(kDelete)},
       {{0, "ab"}, {1, "cd"}},
       {0, 42, 0, 81}},
  };
  for (const auto& c : cases) Run(c);
}

TEST_F(TextKeysTest, EnterSplitsTheLine) {
  const Case cases[] = {
      {"split in the middle",
       {{0, "hello world"}, {1, "next"}},
       {0, 1, 0, 6},
       0,
       {Chr(13)},
       {{0, "hello"}, {1, " world"}, {2, "next"}},
       {0, 1, 1, 1}},
      {"at column 1 inserts an empty line above",
       {{0, "abc"}},
       {0, 1, 0, 1},
       0,
       {Chr(13)},
       {{1, "abc"}},
       {0, 1, 1, 1}},
      {"at the end inserts an empty line below",
       {{0, "abc"}, {1, "def"}},
       {0, 1, 0, 4},
       0,
       {Chr(13)},
       {{0, "abc"}, {2, "def"}},
       {0, 1, 1, 1}},
      {"loses line 255",
       {{0, "a"}, {254, "y"}, {255, "z"}},
       {0, 1, 0, 1},
       0,
       {Chr(13)},
       {{1, "a"}, {255, "y"}},
       {0, 1, 1, 1}},
      {"on the bottom row leaves the view",
       {{15, "abc"}},
       {0, 1, 15, 2},
       0,
       {Chr(13)},
       {{15, "a"}, {16, "bc"}},
       {0, 1, 16, 1}},
      {"on line 255 does nothing",
       {{255, "abc"}},
       {240, 1, 255, 2},
       0,
       {Chr(13)},
       {{255, "abc"}},
       {240, 1, 255, 2}},
      {"at column 81", {{0, k80}}, {0, 42, 0, 81}, 0, {Chr(13)}, {{0, k80}}, {0, 42, 1, 1}},
  };
  for (const auto& c : cases) Run(c);
}

// Esc is the key for which ApplyEditorKey returns true, the signal to leave the editor; the cases
// above require false for theirs.
TEST_F(TextKeysTest, EscLeavesAndInsertToggles) {
  EXPECT_TRUE(ApplyEditorKey(state_.sceneText, state_.editorState, Chr(27)));
  // Setting a known start value lets the two key presses show both directions, 0 to 1 and back to
  // 0.
  state_.editorState.InsertMode = 0;
  ApplyEditorKey(state_.sceneText, state_.editorState, Ext(kInsert));
  EXPECT_EQ(state_.editorState.InsertMode, 1);
  ApplyEditorKey(state_.sceneText, state_.editorState, Ext(kInsert));
  EXPECT_EQ(state_.editorState.InsertMode, 0);
}

// Leading blanks count and trailing ones do not: "  a  " has length 3, and a blank line has 0.
TEST(LineLength, CountsUpToTheLastNonBlank) {
  scene::SceneText text;
  text.SetLine(0, "");
  text.SetLine(1, "  a  ");
  // The cases at columns 80 and 81 rely on this constant filling a line exactly, so a wrong length
  // stops the test here.
  ASSERT_EQ(k80.size(), 80u);
  text.SetLine(2, k80);
  // A single character in the last column after 79 blanks must still give 80, so a gap does not
  // end the count.
  text.SetLine(3, std::string(79, ' ') + "z");
  EXPECT_EQ(LineLength(text.lines[0]), 0);
  EXPECT_EQ(LineLength(text.lines[1]), 3);
  EXPECT_EQ(LineLength(text.lines[2]), 80);
  EXPECT_EQ(LineLength(text.lines[3]), 80);
}

}  // namespace
}  // namespace editor
