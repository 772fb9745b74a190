// The size of the current screen, the VESA bank cache, and the two together
// with the machine: what the VESA functions touch.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace display {

struct ScreenSize {
  std::int16_t ScreenWidth = 320;
  std::int16_t ScreenHeight = 200;
  std::int16_t ScreenMaxX = 319;
  std::int16_t ScreenMaxY = 199;
};

// The sizes of a picture traced without the screen (--export): at least two
// columns and rows, since the camera spreads its rays from one edge to the
// other, and at most samples x samples rays per pixel.
constexpr int kMinPictureSide = 2;
constexpr int kMaxPictureSide = 16384;
constexpr int kMaxSamples = 16;

struct VesaState {
  std::int16_t CurrentBank = 0;  // the 64 KB piece of video memory the window shows
  std::int16_t BankFactor = 1;   // bank number -> window position for the BIOS
};

struct VesaScreen {
  platform::Machine& machine;
  ScreenSize& screen;
  VesaState& vesa;
};

}  // namespace display
