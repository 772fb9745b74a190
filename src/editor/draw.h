// Off-screen drawing: the ScreenBuffer (a block image of the whole 320x200
// frame) and the primitives that compose a frame in it, plus the few operations
// that act on the visible screen directly.
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/editor_state.h"
#include "tables/text_cells.h"

namespace editor {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;

// Block images: header words and the pixel at (x, y) of the picture.
std::int16_t BlockWidthBits(const BlockImage& block);
std::int16_t BlockHeight(const BlockImage& block);
std::uint8_t& ScreenBufferPixel(BlockImage& buffer, int x, int y);

// Re-creates the ScreenBuffer: header 2560, 200 and every pixel 0.
void ClearScreenBuffer(Canvas canvas);
// A line walked column by column from left to right; points off the screen are
// skipped while the walk goes on.
void DrawLine(Canvas canvas, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
              std::uint8_t colour);
// The outline of the rectangle with corners (x1, y1) and (x2, y2).
void DrawRect(Canvas canvas, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
              std::uint8_t colour);
// Opaque 8x8 cells with the top-left corner of the first at (x, y).
void DrawText(Canvas canvas, int x, int y, std::string_view text, std::uint8_t fg, std::uint8_t bg);
// The CursorImage with its top-left pixel (the hot spot) at (x, y), clipped at
// all four edges.
void DrawMouseCursor(Canvas canvas, int x, int y);

// The whole ScreenBuffer onto the screen at (0, 0).
void ShowScreenBuffer(Canvas canvas);
// The screen rectangle (x1, y1)-(x2, y2), corners included, into `block`.
void SaveScreenBlock(Canvas canvas, int x1, int y1, int x2, int y2, BlockImage& block);
// `block` onto the screen with its top-left corner at (x, y).
void RestoreScreenBlock(Canvas canvas, int x, int y, const BlockImage& block);
void OutlineScreenRect(Canvas canvas, int x1, int y1, int x2, int y2, std::uint8_t colour);
void FillScreenRect(Canvas canvas, int x1, int y1, int x2, int y2, std::uint8_t colour);

}  // namespace editor
