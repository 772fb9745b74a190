// Building the lookup tables: the angle tables by formula, the glyph masks by
// printing each character through the BIOS and reading its cell back.
#include "shell/tables.h"

#include "shell/console.h"
#include "shell/exact_math.h"

namespace shell {

void BuildAngleTables(LookupTables& tables) {
  // The program's value of pi is the float 3.141593 (3.14159298...), not the
  // float nearest pi; the angle itself is worked out in double precision,
  // its sine and cosine correctly rounded to double and then to float.
  const double pi = static_cast<double>(3.141593f);
  for (int i = 0; i < 256; ++i) {
    const double angle = (2.0 * i) * pi / 256.0;
    tables.sinTable[i] = static_cast<float>(exact::Sin(angle));
    tables.cosTable[i] = static_cast<float>(exact::Cos(angle));
  }
}

void BuildGlyphTable(LookupTables& tables, platform::Machine& machine) {
  for (int c = kFirstGlyph; c <= kLastGlyph; ++c) {
    PrintAt(machine, static_cast<char>(c));
    for (int x = 0; x < 8; ++x) {
      for (int y = 0; y < 8; ++y) tables.glyphTable[c - kFirstGlyph][x][y] = ReadPixel(machine, x, y);
    }
  }
}

}  // namespace shell
