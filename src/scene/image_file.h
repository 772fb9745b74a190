// LoadImageFile: reads a .bsv image into a destination block.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dos_files.h"

namespace scene {

// Copies the file's data bytes to the start of `destination`. Never writes past
// it: a length field larger than the block fills what fits, a file shorter than
// its length fills what it has, and the rest of the block keeps its content. A
// file that cannot be opened ends the program (the file layer's message).
void LoadImageFile(platform::DosFiles& files, std::string_view name,
                   std::span<std::uint8_t> destination);

// The bytes of a table of 16-bit values, which the file holds little-endian.
template <std::size_t N>
std::span<std::uint8_t> ImageBytes(std::array<std::int16_t, N>& values) {
  static_assert(std::endian::native == std::endian::little,
                "image files hold little-endian values and are copied byte for byte");
  return {reinterpret_cast<std::uint8_t*>(values.data()), N * sizeof(std::int16_t)};
}

}  // namespace scene
