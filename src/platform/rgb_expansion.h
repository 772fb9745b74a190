// Widening the screen's 5- and 6-bit colour channels to 8 bits. Both repeat the
// top bits into the new low bits, so full intensity stays full and every value
// can be recovered exactly from the wide one.
#pragma once

#include <cstdint>

namespace platform {

constexpr std::uint8_t Expand5(unsigned c) {
  return static_cast<std::uint8_t>((c << 3) | (c >> 2));
}
constexpr std::uint8_t Expand6(unsigned c) {
  return static_cast<std::uint8_t>((c << 2) | (c >> 4));
}

}  // namespace platform
