// The size of the current screen and the VESA bank cache.
#pragma once

#include <cstdint>

namespace display {

struct ScreenSize {
  std::int16_t ScreenWidth = 320;
  std::int16_t ScreenHeight = 200;
  std::int16_t ScreenMaxX = 319;
  std::int16_t ScreenMaxY = 199;
};

struct VesaState {
  std::int16_t CurrentBank = 0;  // the 64 KB piece of video memory the window shows
  std::int16_t BankFactor = 1;   // bank number -> window position for the BIOS
};

}  // namespace display
