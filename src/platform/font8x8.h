// The 8x8 font of the BIOS teletype, for character codes 32..127.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kFontFirst = 32;
constexpr int kFontLast = 127;

// Row y (0..7, top to bottom) of character c as a bit mask, bit 7 the leftmost
// column. Codes outside 32..127 have no shape in this font and come out blank.
std::uint8_t FontRow(int c, int y);

}  // namespace platform
