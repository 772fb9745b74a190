// Drawing into the ScreenBuffer, and the block operations on the visible screen.
// Every pixel is a byte at 320*y + x, written straight into the buffer.
#include "editor/draw.h"

#include <algorithm>
#include <cstddef>

#include "console/console.h"

namespace editor {
namespace {

// The primitives draw nothing into a ScreenBuffer that was never created.
bool Created(const BlockImage& buffer) {
  // The buffer is empty until ClearScreenBuffer sizes it to 64004 bytes, four for the header and
  // 64000 for the pixels.
  return buffer.size() >= static_cast<std::size_t>(kScreenBufferBytes);
}

bool OnScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

std::uint16_t ScreenOffset(int x, int y) {
  // Callers check OnScreen first. The largest offset is then 320 * 199 + 319 = 63999, which fits
  // 16 bits; a point off the screen would wrap or land in another row.
  return static_cast<std::uint16_t>(kScreenWidth * y + x);
}

void SetWord(BlockImage& block, std::size_t at, int value) {
  block[at] = static_cast<std::uint8_t>(value & 0xFF);
  block[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::int16_t Word(const BlockImage& block, std::size_t at) {
  // A block too short for the word reads as 0, so RestoreScreenBlock takes an empty block as
  // having no width and draws nothing.
  if (block.size() < at + 2) return 0;
  return static_cast<std::int16_t>(block[at] | (block[at + 1] << 8));
}

void WriteScreen(Canvas canvas, int x, int y, std::uint8_t colour) {
  // Clipping happens here pixel by pixel, so the block and rectangle operations may pass
  // coordinates beyond the edges.
  if (OnScreen(x, y)) console::WriteFrameBuffer(canvas.machine, ScreenOffset(x, y), colour);
}

// The value of a shade pixel of the cursor picture over each colour.
std::uint8_t Shade(std::uint8_t colour) {
  // 0, 15 and 9 are the background, text and highlight colours of the editor screen; a shade pixel
  // swaps each for another colour, so what lies under the cursor stays readable.
  switch (colour) {
    case 0:
      return 8;
    case 15:
      return 7;
    case 9:
      return 1;
    default:
      return colour;
  }
}

}  // namespace

std::int16_t BlockWidthBits(const BlockImage& block) { return Word(block, 0); }
std::int16_t BlockHeight(const BlockImage& block) { return Word(block, 2); }

std::uint8_t& ScreenBufferPixel(BlockImage& buffer, int x, int y) {
  // Nothing is checked here: x = 320 would address the first pixel of the next row, so callers
  // clip first.
  return buffer[static_cast<std::size_t>(kBlockHeaderBytes + kScreenWidth * y + x)];
}

void ClearScreenBuffer(Canvas canvas) {
  BlockImage& buffer = canvas.screenBuffer;
  buffer.resize(kScreenBufferBytes);  // sized once; later calls keep the storage
  // The fill wipes the header too, so the two header words have to be written after it.
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  SetWord(buffer, 0, kScreenWidth * 8);
  SetWord(buffer, 2, kScreenHeight);
}

void DrawLine(Canvas canvas, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
              std::uint8_t colour) {
  BlockImage& buffer = canvas.screenBuffer;
  if (!Created(buffer)) return;
  auto plot = [&](int x, int y) {
    if (x >= 0 && y >= 0 && y < kScreenHeight) ScreenBufferPixel(buffer, x, y) = colour;
  };
  // Plain ints, because the difference of two 16-bit coordinates can reach 65535.
  int ax = x1, ay = y1, bx = x2, by = y2;
  // Both ends are swapped together, so x only ever grows; the direction in y is kept in step.
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const int dx = bx - ax;
  int dy = by - ay;
  int step = 1;
  if (dy < 0) {
    step = -1;
    dy = -dy;
  }
  // The error sum gains dy per column; each time it passes dx the walk moves a
  // row, so steep lines plot several rows in one column.
  int y = ay;
  int e = 0;
  // From (0, 0) to (4, 2), dx is 4 and dy 2: e is 2, then 4, so columns 0 and 1 stay in row 0; at
  // column 2 it reaches 6, drops to 2 and the walk enters row 1; column 4 ends in row 2.
  for (int x = ax; x <= bx; ++x) {
    // Every later column would lie further right, so the walk can end; columns left of the screen
    // are walked without plotting, which keeps the slope.
    if (x >= kScreenWidth) return;
    e += dy;
    if (e <= dx) {
      plot(x, y);
      continue;
    }
    do {
      e -= dx;
      y += step;
      // This ends the walk once the row of the end point is done. A vertical line depends on it:
      // with dx = 0 the subtraction never lowers e, and the inner loop would not stop.
      if (y == by + step) return;
      plot(x, y);
    } while (e > dx);
  }
}

void DrawRect(Canvas canvas, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
              std::uint8_t colour) {
  DrawLine(canvas, x1, y1, x1, y2, colour);
  DrawLine(canvas, x1, y1, x2, y1, colour);
  DrawLine(canvas, x2, y2, x1, y2, colour);
  DrawLine(canvas, x2, y2, x2, y1, colour);
}

void DrawText(Canvas canvas, int x, int y, std::string_view text, std::uint8_t fg,
              std::uint8_t bg) {
  BlockImage& buffer = canvas.screenBuffer;
  if (!Created(buffer)) return;
  // The lambda stores without a range check, so it relies on ForEachTextPixel to hand over only
  // pixels of the 320x200 frame.
  tables::ForEachTextPixel(
      canvas.tables, x, y, text, fg, bg,
      [&](int px, int py, std::uint8_t colour) { ScreenBufferPixel(buffer, px, py) = colour; });
}

void DrawMouseCursor(Canvas canvas, int x, int y) {
  BlockImage& buffer = canvas.screenBuffer;
  if (!Created(buffer)) return;
  for (int c = 0; c < 16; ++c) {
    for (int r = 0; r < 16; ++r) {
      const int px = x + c, py = y + r;
      if (!OnScreen(px, py)) continue;
      std::uint8_t& pixel = ScreenBufferPixel(buffer, px, py);
      // The picture is stored column by column: column 2, row 5 is entry 16 * 2 + 5 = 37.
      switch (canvas.cursorImage[static_cast<std::size_t>(16 * c + r)]) {
        case 1:
          pixel = 0;
          break;
        case 2:
          // Shade reads the pixel already composed in the buffer, so the cursor must be drawn
          // after everything it may cover.
          pixel = Shade(pixel);
          break;
        case 3:
          pixel = 15;
          break;
        default:
          break;  // 0 and every other value leave the pixel alone
      }
    }
  }
}

void ShowScreenBuffer(Canvas canvas) {
  const BlockImage& buffer = canvas.screenBuffer;
  if (!Created(buffer)) return;
  for (int offset = 0; offset < kScreenWidth * kScreenHeight; ++offset) {
    console::WriteFrameBuffer(canvas.machine, static_cast<std::uint16_t>(offset),
                              buffer[static_cast<std::size_t>(kBlockHeaderBytes + offset)]);
  }
}

void SaveScreenBlock(Canvas canvas, int x1, int y1, int x2, int y2, BlockImage& block) {
  // The corners are not sorted here: x2 < x1 gives width 0, and the loops then store no pixels.
  const int width = std::max(0, x2 - x1 + 1);
  const int height = std::max(0, y2 - y1 + 1);
  const auto needed = static_cast<std::size_t>(kBlockHeaderBytes + width * height);
  // The block only grows. After a smaller save it keeps stale bytes at the end, which the header's
  // width and height exclude on restore.
  if (block.size() < needed) block.resize(needed);
  SetWord(block, 0, width * 8);
  SetWord(block, 2, height);
  std::size_t at = kBlockHeaderBytes;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      // Pixels beyond the screen's edges have nothing to save; they read as 0.
      block[at++] =
          OnScreen(x, y) ? console::ReadFrameBuffer(canvas.machine, ScreenOffset(x, y)) : 0;
    }
  }
}

void RestoreScreenBlock(Canvas canvas, int x, int y, const BlockImage& block) {
  const int width = BlockWidthBits(block) / 8;
  const int height = BlockHeight(block);
  if (width <= 0 || height <= 0) return;
  // A header that promises more pixels than the block holds is cut to what it has.
  const auto pixels = block.size() > kBlockHeaderBytes ? block.size() - kBlockHeaderBytes : 0;
  // Only whole rows are drawn: a header of 10 x 5 with 37 pixel bytes gives 37 / 10 = 3 rows.
  const int rows = std::min(height, static_cast<int>(pixels / static_cast<std::size_t>(width)));
  std::size_t at = kBlockHeaderBytes;
  for (int r = 0; r < rows; ++r) {
    // The read position advances for clipped pixels as well, which keeps the following rows
    // aligned.
    for (int c = 0; c < width; ++c) WriteScreen(canvas, x + c, y + r, block[at++]);
  }
}

void OutlineScreenRect(Canvas canvas, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  // The corners may come in any order. They are not clamped, so an edge beyond the screen stays
  // invisible instead of being drawn along the border.
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  for (int x = left; x <= right; ++x) {
    WriteScreen(canvas, x, top, colour);
    WriteScreen(canvas, x, bottom, colour);
  }
  for (int y = top; y <= bottom; ++y) {
    WriteScreen(canvas, left, y, colour);
    WriteScreen(canvas, right, y, colour);
  }
}

void FillScreenRect(Canvas canvas, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  // Clamping before the loops avoids walking pixels off the screen. A rectangle wholly outside
  // ends up empty: x from 330 to 340 gives left 330 and right 319.
  const int left = std::max(std::min(x1, x2), 0),
            right = std::min(std::max(x1, x2), kScreenWidth - 1);
  const int top = std::max(std::min(y1, y2), 0),
            bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) WriteScreen(canvas, x, y, colour);
  }
}

}  // namespace editor
