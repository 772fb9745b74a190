// The images made at build time: the mouse cursor, the bump map and the
// shipped textures, all drawn procedurally with fixed seeds.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace bsvtool {

// 16x16 arrow, hot spot top left: 1 black outline, 3 white fill, 2 shade,
// 0 transparent; stored column by column.
std::vector<std::int16_t> MakeCursor();

// 64x64 heights within 0..40: a grid of rounded domes.
std::vector<std::int16_t> MakeBumpMap();

struct TextureMaker {
  std::string_view name;  // file name without ".bsv"; at most 8 characters
  std::string_view what;
  std::vector<std::int16_t> (*make)();
};
// Every shipped texture: three planes of 64x64 values 0..255.
const std::vector<TextureMaker>& ShippedTextures();

}  // namespace bsvtool
