// The standard VGA palette: 16 text colours, 16 greys, nine rings of 24 hues
// (three saturations at each of three brightnesses) and 8 blacks.
#include "platform/vga_palette.h"

namespace platform {
namespace {

// The five intensities each ring of hues is made of, from its weakest to its
// strongest channel value: high, medium and low brightness, each at full,
// half and low saturation.
constexpr std::uint8_t kRingLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

constexpr DacColor kTextColors[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

constexpr std::uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Hue h (0..23) of a ring: blue, rising red to magenta, falling blue to red,
// rising green to yellow, falling red to green, rising blue to cyan, falling
// green back towards blue; each leg takes four steps of the ring's levels.
DacColor RingColor(const std::uint8_t (&level)[5], int h) {
  const int leg = h / 4, step = h % 4;
  const std::uint8_t lo = level[0], hi = level[4];
  const std::uint8_t up = level[step], down = level[4 - step];
  switch (leg) {
    case 0:
      return {up, lo, hi};
    case 1:
      return {hi, lo, down};
    case 2:
      return {hi, up, lo};
    case 3:
      return {down, hi, lo};
    case 4:
      return {lo, hi, up};
    default:
      return {lo, down, hi};
  }
}

DacTable MakePalette() {
  DacTable table{};
  for (int i = 0; i < 16; ++i) table[i] = kTextColors[i];
  for (int i = 0; i < 16; ++i) table[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
  for (int ring = 0; ring < 9; ++ring) {
    for (int h = 0; h < 24; ++h) table[32 + 24 * ring + h] = RingColor(kRingLevels[ring], h);
  }
  // Entries 248..255 stay black.
  return table;
}

}  // namespace

const DacTable& StandardVgaPalette() {
  static const DacTable table = MakePalette();
  return table;
}

}  // namespace platform
