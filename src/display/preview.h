// The preview: a grey picture of the scene traced straight into a rectangle of
// the VGA 320x200 screen, one ray per pixel, in the grey ramp 192..254.
#pragma once

#include <cstdint>

#include "display/render.h"
#include "tracer/trace.h"

namespace display {

// Red and blue count twice, which puts all three channels on 0..63 before they
// are averaged: black is 192, white (31, 63, 31) is 254.
constexpr std::uint8_t PreviewGreyIndex(tracer::RayColor c) {
  return static_cast<std::uint8_t>(192 + (2 * c.red + c.green + 2 * c.blue) / 3);
}

// The screen coordinates of a rectangle w = x2 - x1 wide and h = y2 - y1 high:
// the full render's camera model with w and h for ScreenMaxX and ScreenMaxY,
// one step of 2/w per pixel across and down.
PassSteps PreviewSteps(int w, int h);

// Fills the rectangle (both corners included) row by row and stops after the
// current pixel when a key is pressed (the key is consumed).
void RenderPreview(DisplayState& state, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                   std::int16_t y2);

}  // namespace display
