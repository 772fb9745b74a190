// The rule by which text is drawn, shared by the off-screen ScreenBuffer and the
// visible screen: 8x8 cells from the GlyphTable, 8 pixels apart, opaque, never
// in the last row (199) or the last column (319).
// Scene saving puts its overwrite question on the screen with the same rule.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "platform/machine.h"
#include "tables/tables.h"

namespace tables {

constexpr int kTextMaxX = 318;
constexpr int kTextMaxY = 198;

// Calls plot(px, py, colour) for every pixel the text paints.
template <typename Plot>
void ForEachTextPixel(const LookupTables& tables, int x, int y, std::string_view text,
                      std::uint8_t fg, std::uint8_t bg, Plot&& plot) {
  int cellX = x;
  for (const char ch : text) {
    if (cellX > kTextMaxX) break;  // this cell and all after it are off the right edge
    int c = static_cast<unsigned char>(ch);
    if (c == 0) c = ' ';
    // Codes outside 32..127 have no glyph: the cell is skipped, not painted.
    if (c >= kFirstGlyph && c <= kLastGlyph) {
      for (int r = 0; r < 8; ++r) {
        const int py = y + r;
        if (py < 0 || py > kTextMaxY) continue;
        for (int k = 0; k < 8; ++k) {
          const int px = cellX + k;
          if (px < 0 || px > kTextMaxX) continue;
          plot(px, py, tables.Glyph(c, k, r) != 0 ? fg : bg);
        }
      }
    }
    cellX += 8;
  }
}

// Text straight onto the visible 320x200 screen, by the frame-buffer bytes.
inline void DrawTextOnScreen(platform::Machine& m, const LookupTables& tables, int x, int y,
                             std::string_view text, std::uint8_t fg, std::uint8_t bg) {
  ForEachTextPixel(tables, x, y, text, fg, bg, [&](int px, int py, std::uint8_t colour) {
    console::WriteFrameBuffer(m, static_cast<std::uint16_t>(320 * py + px), colour);
  });
}

}  // namespace tables
