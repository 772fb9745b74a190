// The input fields: keys, what they return, and what they draw.
#include "editor/input_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor_fixture.h"

namespace editor {
namespace {

using platform::scan::kDelete;
using platform::scan::kDown;
using platform::scan::kEnd;
using platform::scan::kHome;
using platform::scan::kLeft;
using platform::scan::kRight;
using platform::scan::kUp;

// A key of a case: a character, or a scan code of an extended key.
struct K {
  // Decides which queue call Queue makes: PushExtendedKey when true, PushKey when false.
  bool extended;
  std::uint8_t code;
};
// Each character becomes one plain key, so control characters work inside the string too: "\b" is
// a Backspace and "\x1b" an Esc.
std::vector<K> Text(const std::string& s) {
  std::vector<K> keys;
  for (const char c : s) keys.push_back({false, static_cast<std::uint8_t>(c)});
  return keys;
}
// The left side is taken by value and extended, so a chain such as Text("abc") + X(kLeft) +
// Text("Z") yields one list in typing order.
std::vector<K> operator+(std::vector<K> a, const std::vector<K>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Gives a list of one key, not a bare K, so that it can be joined with +.
std::vector<K> X(std::uint8_t scan) { return {{true, scan}}; }

class InputFieldTest : public editor_test::EditorFixture {
 protected:
  // Queues the keys and Enter, all at once.
  void Queue(const std::vector<K>& keys) {
    for (const K& k : keys) {
      if (k.extended) {
        pc_.PushExtendedKey(k.code);
      } else {
        pc_.PushKey(k.code);
      }
    }
    // Enter is what ends a field. Esc does not, so without this key the edit call would go on
    // waiting.
    pc_.PushKey(13);
  }
};

// Typing overwrites the character under the cursor and appends at the end: "abc", Home, "x" gives
// "xbc". Delete removes the character under the cursor except when it is the last one: after
// "abc", one Left leaves "abc" unchanged, two Lefts give "ac". Backspace at the start, Right at
// the end, Esc, Up, Down and scan code 82 change nothing.
TEST_F(InputFieldTest, TextFieldKeys) {
  struct Case {
    std::vector<K> keys;
    std::string result;
  };
  const Case cases[] = {
      {{}, ""},
      {Text("abc"), "abc"},
      {Text("abc") + X(kHome) + Text("x"), "xbc"},
      {Text("abc") + X(kLeft) + X(kDelete), "abc"},
      {Text("abc") + X(kLeft) + X(kLeft) + X(kDelete), "ac"},
      {Text("abc") + X(kEnd) + X(kDelete), "abc"},
      {Text("abc") + Text("\b"), "ab"},
      {Text("abc") + Text("\b") + Text("d"), "abd"},
      {Text("\b") + Text("a"), "a"},
      {Text("abc") + X(kHome) + Text("\b") + Text("z"), "zbc"},
      {Text("abc") + X(kRight) + Text("d"), "abcd"},
      {Text("abc") + X(kEnd) + X(kLeft) + Text("Z"), "abZ"},
      {Text("abc") + X(kHome) + X(kRight) + Text("Q"), "aQc"},
      {Text("a\x1b") + X(kUp) + X(kDown) + X(71 + 11) + Text("b"), "ab"},
      {Text(" A.z~") + Text("\x7f"), " A.z~\x7f"},
      {Text(std::string(60, 'w')), std::string(60, 'w')},
  };
  for (const auto& c : cases) {
    Queue(c.keys);
    EXPECT_EQ(EditTextField(state_.Canvas(), 162, 34, "", 15, 0), c.result)
        << "result " << c.result;
    // The field must take the keys up to and including Enter; a leftover key would be read by the
    // next case, which shares this queue.
    EXPECT_TRUE(pc_.KeyQueueEmpty());
  }
}

// '.', '+' and letters leave no trace in the value, so "1.5" gives 15, while a minus is accepted
// anywhere and stops the reading: "12-3" gives 12. In the Home case the minus overwrites the 1 of
// "123", which leaves "-23".
TEST_F(InputFieldTest, NumberFieldKeys) {
  struct Case {
    std::vector<K> keys;
    int value;
  };
  const Case cases[] = {
      {{}, 0},
      {Text("42"), 42},
      {Text("-7"), -7},
      {Text("1.5"), 15},
      {Text("+3a"), 3},
      {Text("--5"), 0},
      {Text("5-"), 5},
      {Text("12-3"), 12},
      {Text("99999"), 32767},
      {Text("-40000"), -32768},
      {Text("123") + X(kHome) + Text("-"), -23},
      {Text("-") + Text("\b"), 0},
  };
  for (const auto& c : cases) {
    Queue(c.keys);
    EXPECT_EQ(EditNumberField(state_.Canvas(), 50, 10, "", 15), c.value) << "value " << c.value;
  }
}

TEST_F(InputFieldTest, DrawsPromptTextAndCursorLineAndShowsTheBuffer) {
  // Filling with colour 4 makes pixels the field never drew recognisable later.
  FillBuffer(4);
  // Type "abc", then Left: the cursor stands under the c.
  Queue(Text("abc") + X(kLeft));
  EditTextField(state_.Canvas(), 16, 100, "Name:", 15, 9);
  EXPECT_EQ(TextAt(16, 100, 5, 15), "Name:");
  EXPECT_EQ(BufferPixel(16, 100), 9);  // the prompt is drawn on bg
  // The text begins one 8-pixel cell per prompt character further right, here at x = 56.
  const int fx = 16 + 8 * 5;
  EXPECT_EQ(TextAt(fx, 100, 5, 15), "abc  ");
  // The text itself is drawn on 0, whatever bg is; the bottom row of the c's
  // cell holds the yellow cursor line.
  EXPECT_EQ(BufferPixel(fx + 8 * 2 - 1, 100), 0);
  // The c is the third character, so its cell spans x 72 to 79, and row 107 is the last of the
  // eight rows from 100. The next two checks keep the line exactly one cell wide.
  for (int x = fx + 16; x < fx + 24; ++x) EXPECT_EQ(BufferPixel(x, 107), 14) << x;
  EXPECT_NE(BufferPixel(fx + 15, 107), 14);
  EXPECT_NE(BufferPixel(fx + 24, 107), 14);
  // Beyond the two blanks the buffer is untouched.
  EXPECT_EQ(BufferPixel(fx + 40, 100), 4);
  // What was drawn in the buffer must also have been copied to the screen. ASSERT stops at the
  // first difference instead of reporting up to 64000.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(ScreenPixel(x, y), BufferPixel(x, y));
}

// The text shrinks from four cells to two, and the two blanks drawn after it cover the cells where
// the old last characters stood.
TEST_F(InputFieldTest, BlanksWipeWhatADeletionUncovers) {
  Queue(Text("abcd") + X(kHome) + X(kDelete) + X(kDelete));
  EditTextField(state_.Canvas(), 0, 0, "", 15, 0);
  EXPECT_EQ(TextAt(0, 0, 4, 15), "cd  ");
}

TEST_F(InputFieldTest, NumberPromptIsDrawnOnBlack) {
  FillBuffer(4);
  Queue(Text("7"));
  EditNumberField(state_.Canvas(), 0, 0, "N", 15);
  EXPECT_EQ(TextAt(0, 0, 2, 15), "N7");
  // Column 7 is still inside the cell of the N, so it would show the fill colour 4 if the prompt
  // were drawn without its black background.
  EXPECT_EQ(BufferPixel(7, 0), 0);
}

// At 8 pixels each, 400 characters need 3200 pixels on a screen 320 wide. Drawing has to cope with
// that without shortening the result, and the number still saturates.
TEST_F(InputFieldTest, LongTextIsKeptPastTheEdgeOfTheScreen) {
  const std::string longText(400, '9');
  Queue(Text(longText));
  EXPECT_EQ(EditTextField(state_.Canvas(), 0, 0, "", 15, 0), longText);
  Queue(Text(longText));
  EXPECT_EQ(EditNumberField(state_.Canvas(), 0, 0, "", 15), 32767);
}

// The keys arrive in separate steps instead of being queued beforehand, and the empty step brings
// none, so the field has to keep waiting until Enter.
TEST_F(InputFieldTest, WaitsForKeysThroughTheIdleReadAndIgnoresEsc) {
  ThenType("ab");
  ThenKey(27);
  Then([] {});
  ThenKey(13);
  EXPECT_EQ(EditTextField(state_.Canvas(), 0, 0, "", 15, 0), "ab");
  // No step may be left over, which shows that the field did not return before the Enter step.
  EXPECT_TRUE(host_.steps.empty());
}

}  // namespace
}  // namespace editor
