// The 256-entry DAC palette of the VGA mode: one entry at a time through the
// DAC ports, and the linear ramps built from it.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace display {

// The grey ramp the preview draws with: indices 192..255 from black to white.
constexpr std::int16_t kGreyRampFirst = 192;
constexpr std::int16_t kGreyRampLast = 255;

// Entry `index` shows red, green, blue (0..63). Only the low byte of each value
// reaches the DAC.
void SetDacColor(platform::Machine& m, std::int16_t index, std::int16_t red, std::int16_t green,
                 std::int16_t blue);

// Entries first..last step linearly towards (r2, g2, b2). The start colour
// itself is never written: the first entry gets the start plus one step, the
// last entry the end colour exactly.
void SetPaletteRamp(platform::Machine& m, std::int16_t first, std::int16_t r1, std::int16_t g1,
                    std::int16_t b1, std::int16_t last, std::int16_t r2, std::int16_t g2,
                    std::int16_t b2);

// The ramp set after every switch to the VGA mode (it reloads the standard
// palette): 192..255 from (0, 0, 0) to (63, 63, 63).
void SetGreyRamp(platform::Machine& m);

}  // namespace display
