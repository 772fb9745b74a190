// Mouse access over the driver: reset, buttons as flags, x halved.
#include "editor/mouse.h"

#include <gtest/gtest.h>

#include "editor/editor_fixture.h"

namespace editor {
namespace {

class MouseTest : public editor_test::EditorFixture {};

// The driver counts x from 0 to 639 over 320 pixels, so x is halved and rounded down: 639 gives
// 319 and 1 gives 0. y is passed on as it is. A pressed button reads -1, a released one 0.
TEST_F(MouseTest, StatusHalvesXAndGivesButtonFlags) {
  struct Case {
    int driverX, y;
    bool left, right;
    MouseState expected;
  };
  const Case cases[] = {
      {639, 199, false, false, {0, 0, 319, 199}}, {1, 0, false, false, {0, 0, 0, 0}},
      {2, 5, true, false, {-1, 0, 1, 5}},         {320, 100, false, true, {0, -1, 160, 100}},
      {100, 50, true, true, {-1, -1, 50, 50}},
  };
  for (const auto& c : cases) {
    pc_.SetMouseDriverPosition(c.driverX, c.y);
    pc_.SetMouseButtons(c.left, c.right);
    const MouseState s = MouseStatus(state_.machine);
    EXPECT_EQ(s.left, c.expected.left) << c.driverX;
    EXPECT_EQ(s.right, c.expected.right) << c.driverX;
    EXPECT_EQ(s.x, c.expected.x) << c.driverX;
    EXPECT_EQ(s.y, c.expected.y) << c.driverX;
  }
}

// Reading the status uses up a click, so code that needs the click must keep the state it got
// instead of asking again.
TEST_F(MouseTest, ClickIsSeenByOneStatusRead) {
  pc_.Click();
  EXPECT_EQ(MouseStatus(state_.machine).left, -1);
  EXPECT_EQ(MouseStatus(state_.machine).left, 0);
}

TEST_F(MouseTest, InitClearsTheScreenAndResetsTheDriver) {
  console::WriteFrameBuffer(state_.machine, 0, 7);
  // Offset 63999 is pixel (319, 199), the last of 320 x 200, so the two writes mark both ends of
  // the screen.
  console::WriteFrameBuffer(state_.machine, 63999, 7);
  state_.mousePresent = MouseInit(state_.machine);
  EXPECT_EQ(ScreenPixel(0, 0), 0);
  EXPECT_EQ(ScreenPixel(319, 199), 0);
  EXPECT_EQ(state_.mousePresent, -1);
}

TEST_F(MouseTest, WithoutADriverResetSaysSoAndNoButtonIsPressed) {
  pc_.SetMouseInstalled(false);
  state_.mousePresent = MouseInit(state_.machine);
  EXPECT_EQ(state_.mousePresent, 0);
  // The buttons are held down on the machine, yet without a driver the status must report neither.
  // For the position only the lower bounds are fixed.
  pc_.SetMouseButtons(true, true);
  const MouseState s = MouseStatus(state_.machine);
  EXPECT_EQ(s.left, 0);
  EXPECT_EQ(s.right, 0);
  EXPECT_GE(s.x, 0);
  EXPECT_GE(s.y, 0);
}

}  // namespace
}  // namespace editor
