// ToRayColor's spill and clamp on unrounded sums. ToRayColor spills a channel
// whose rounded sum passes its maximum; here the same channel spills where its
// sum reaches the halfway point that rounds past the maximum (31.5, 63.5), so
// a channel just below that changes nothing, as there. The spill itself is
// the same expression of the unrounded sums: at whole sums both give the same
// colour.
#include "tracer/wide_color.h"

#include <algorithm>

namespace tracer {
namespace {

constexpr float kMaxRedBlue = 31;
constexpr float kMaxGreen = 63;

float HeldToInt16Range(float v) {
  if (!(v == v)) return 0;  // NaN
  return std::clamp(v, -32768.0f, 32767.0f);
}

}  // namespace

WideColor ToWideColor(Rgb acc) {
  const float red = HeldToInt16Range(acc.red);
  const float green = HeldToInt16Range(acc.green);
  const float blue = HeldToInt16Range(acc.blue);
  float r = red, g = green, b = blue;
  // As there, the tests look at the sums, not at values the spill has raised.
  if (red >= kMaxRedBlue + 0.5f) {
    r = kMaxRedBlue;
    g = green + 2 * red - 63;
    b = blue + red - 31;
  }
  if (blue >= kMaxRedBlue + 0.5f) {
    b = kMaxRedBlue;
    g = g + 2 * blue - 63;
    r = r + blue - 31;
  }
  if (green >= kMaxGreen + 0.5f) {
    g = kMaxGreen;
    const float half = (green - 63) / 2;
    r = r + half;
    b = b + half;
  }
  WideColor color;
  color.red = std::clamp(r, 0.0f, kMaxRedBlue) / kMaxRedBlue;
  color.green = std::clamp(g, 0.0f, kMaxGreen) / kMaxGreen;
  color.blue = std::clamp(b, 0.0f, kMaxRedBlue) / kMaxRedBlue;
  return color;
}

}  // namespace tracer
