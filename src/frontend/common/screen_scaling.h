// How a front end scales the emulated screen (320x200 or 640x480) into the
// room it has, pixel art at its best: shown with the 4:3 shape of the monitor
// the program was made for, every pixel a whole number of the display's pixels
// in each direction where the room allows it (5 x 6 for the editor's pixels,
// which are taller than wide); else the "sharp" method: the screen enlarged
// by whole numbers, pixel by pixel, and that picture fitted smoothly to the
// largest 4:3 rectangle, so that rows and columns stay even and edges sharp.
// With `wholeOnly` every pixel stays whole, the shape as near 4:3 as whole
// numbers give within the room.
#pragma once

namespace frontend {

struct ScreenScaling {
  // The whole-number enlargement, column by column and row by row: the
  // picture drawn pixel by pixel at (width * preX) x (height * preY).
  int preX = 1, preY = 1;
  // The size it is shown at, centred in the room; when it equals the
  // enlarged picture, no smoothing is needed.
  int shownWidth = 1, shownHeight = 1;
  bool Exact(int width, int height) const {
    return shownWidth == width * preX && shownHeight == height * preY;
  }
};

// `roomWidth` x `roomHeight` display pixels for a `width` x `height` screen
// (each at least 1; a text-mode 0 x 0 screen is taken as 320x200).
ScreenScaling ScaleScreen(int roomWidth, int roomHeight, int width, int height, bool wholeOnly);

}  // namespace frontend
