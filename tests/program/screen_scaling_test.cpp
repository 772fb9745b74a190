// The screen's scaling into a window or a page: exact where the room allows,
// else a whole-number enlargement fitted to 4:3; whole numbers only on request.
#include "frontend/common/screen_scaling.h"

#include <gtest/gtest.h>

namespace frontend {
namespace {

TEST(ScreenScaling, ExactWhereTheRoomAllowsElseSharpOrWhole) {
  struct Case {
    int roomW, roomH, w, h;
    bool wholeOnly;
    int preX, preY, shownW, shownH;
  };
  const Case cases[] = {
      // 640x480 is 4:3 already: whole factors where they fit, the room's
      // larger side left over.
      {640, 480, 640, 480, false, 1, 1, 640, 480},
      {1920, 1080, 640, 480, false, 2, 2, 1280, 960},
      {2600, 1960, 640, 480, false, 4, 4, 2560, 1920},
      // The editor's pixels are 5 x 6 at the least exact size, 1600x1200.
      {1600, 1200, 320, 200, false, 5, 6, 1600, 1200},
      {3840, 2160, 320, 200, false, 5, 6, 1600, 1200},
      // Else sharp: the window's 960x720 is 3 x 3 enlarged (960x600), then
      // smoothed to 960x720: rows stay even, 3.6 display rows each.
      {960, 720, 320, 200, false, 3, 3, 960, 720},
      {1002, 852, 320, 200, false, 3, 3, 1002, 751},
      {600, 400, 640, 480, false, 1, 1, 533, 399},
      // A room smaller than the screen shrinks it, never to nothing.
      {100, 50, 320, 200, false, 1, 1, 66, 49},
      {0, 0, 320, 200, false, 1, 1, 1, 1},
      // Whole numbers only: the nearest shape to 4:3 within the room.
      {960, 720, 320, 200, true, 3, 3, 960, 600},
      {1280, 1024, 320, 200, true, 4, 5, 1280, 1000},
      {1920, 1080, 640, 480, true, 2, 2, 1280, 960},
      {200, 100, 320, 200, true, 1, 1, 320, 200},
      // Text mode (0 x 0) is sized as the editor.
      {1600, 1200, 0, 0, false, 5, 6, 1600, 1200},
  };
  for (const Case& c : cases) {
    const ScreenScaling s = ScaleScreen(c.roomW, c.roomH, c.w, c.h, c.wholeOnly);
    EXPECT_EQ(s.preX, c.preX) << c.roomW << "x" << c.roomH << " " << c.w << "x" << c.h;
    EXPECT_EQ(s.preY, c.preY) << c.roomW << "x" << c.roomH << " " << c.w << "x" << c.h;
    EXPECT_EQ(s.shownWidth, c.shownW) << c.roomW << "x" << c.roomH << " " << c.w << "x" << c.h;
    EXPECT_EQ(s.shownHeight, c.shownH) << c.roomW << "x" << c.roomH << " " << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace frontend
