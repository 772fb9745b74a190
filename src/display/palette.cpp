// DAC write cycle: port 0x3C8 takes the index, then three writes to 0x3C9 give
// red, green and blue of that entry.
#include "display/palette.h"

#include "scene/rounding.h"

namespace display {

void SetDacColor(platform::Machine& m, std::int16_t index, std::int16_t red, std::int16_t green,
                 std::int16_t blue) {
  m.ports.Out(platform::kDacWriteIndexPort, static_cast<std::uint8_t>(index & 0xFF));
  m.ports.Out(platform::kDacDataPort, static_cast<std::uint8_t>(red & 0xFF));
  m.ports.Out(platform::kDacDataPort, static_cast<std::uint8_t>(green & 0xFF));
  m.ports.Out(platform::kDacDataPort, static_cast<std::uint8_t>(blue & 0xFF));
}

void SetPaletteRamp(platform::Machine& m, std::int16_t first, std::int16_t r1, std::int16_t g1,
                    std::int16_t b1, std::int16_t last, std::int16_t r2, std::int16_t g2,
                    std::int16_t b2) {
  // An empty or reversed range has no entry to write (and n would be zero or
  // negative as a divisor): nothing happens.
  const int n = last - first + 1;
  if (n <= 0) return;
  // The differences and the count are taken as integers, the steps and the
  // running values as doubles; the step is added before each entry is written.
  const double dr = static_cast<double>(r2 - r1) / n;
  const double dg = static_cast<double>(g2 - g1) / n;
  const double db = static_cast<double>(b2 - b1) / n;
  double r = r1;
  double g = g1;
  double b = b1;
  for (int i = first; i <= last; ++i) {
    r += dr;
    g += dg;
    b += db;
    SetDacColor(m, static_cast<std::int16_t>(i), scene::RoundToInt16(r), scene::RoundToInt16(g),
                scene::RoundToInt16(b));
  }
}

void SetGreyRamp(platform::Machine& m) {
  SetPaletteRamp(m, kGreyRampFirst, 0, 0, 0, kGreyRampLast, 63, 63, 63);
}

}  // namespace display
