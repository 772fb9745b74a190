// Mouse access through the resident driver (interrupt 0x33): reset once at
// start-up, then buttons and position once per editor cycle.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace editor {

// Buttons as flags (-1 pressed, 0 released) and the position in the pixels of
// the 320x200 screen.
struct MouseState {
  std::int16_t left = 0;
  std::int16_t right = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;
};

// One driver call: the four values stand for AX, BX, CX and DX, in and out.
void MouseCall(platform::Machine& m, std::int16_t& ax, std::int16_t& bx, std::int16_t& cx,
               std::int16_t& dx);
// Clears the screen (removing what the glyph capture printed), then resets the
// driver; returns the reset's answer.
std::int16_t MouseInit(platform::Machine& m);
// Driver function 0: -1 when a driver is installed, 0 when not.
std::int16_t MouseReset(platform::Machine& m);
// Driver function 3: buttons, x halved from the driver's 0..639, y as given.
MouseState MouseStatus(platform::Machine& m);

}  // namespace editor
