// The .bsv image file: a 7-byte header (marker, load segment, load offset, data
// length L, all little-endian) and then L bytes of signed 16-bit little-endian
// values. Header-only so that bsvtool writes exactly what the program reads.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace scene::bsv {

constexpr std::size_t kHeaderSize = 7;
constexpr std::uint8_t kMarker = 0xFD;  // written for completeness; the reader ignores it
constexpr std::size_t kLengthOffset = 5;

constexpr int kImageSide = 64;
// Data lengths of the three kinds of image.
constexpr std::uint16_t kTextureLength = 3 * kImageSide * kImageSide * 2;  // 24576
constexpr std::uint16_t kBumpMapLength = kImageSide * kImageSide * 2;      // 8192
constexpr std::uint16_t kCursorLength = 16 * 16 * 2;                       // 512

using Header = std::array<std::uint8_t, kHeaderSize>;

constexpr Header MakeHeader(std::uint16_t length) {
  return {kMarker,
          0,
          0,
          0,
          0,
          static_cast<std::uint8_t>(length & 0xFF),
          static_cast<std::uint8_t>(length >> 8)};
}

constexpr std::uint16_t DataLength(const Header& header) {
  return static_cast<std::uint16_t>(header[kLengthOffset] | (header[kLengthOffset + 1] << 8));
}

}  // namespace scene::bsv
