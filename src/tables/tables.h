// The lookup tables built once at start-up: sine and cosine of the 256 binary
// angle steps, and the 8x8 character masks the editor draws text with.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.h"

namespace tables {

constexpr int kFirstGlyph = 32;
constexpr int kLastGlyph = 127;

struct LookupTables {
  std::array<float, 256> sinTable{};
  std::array<float, 256> cosTable{};
  // glyphTable[c - 32][x][y]: column x, row y of character c; non-zero is ink.
  std::array<std::array<std::array<std::uint8_t, 8>, 8>, kLastGlyph - kFirstGlyph + 1> glyphTable{};

  std::uint8_t Glyph(int c, int x, int y) const { return glyphTable[c - kFirstGlyph][x][y]; }
};

// Sine and cosine of (2*i)*3.141593/256 in double precision, stored as floats.
void BuildAngleTables(LookupTables& tables);
// Prints each character through the BIOS teletype in mode 0x13 and reads the
// cell's pixels back (the display must be in that mode).
void BuildGlyphTable(LookupTables& tables, platform::Machine& machine);

}  // namespace tables
