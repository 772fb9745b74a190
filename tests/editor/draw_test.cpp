// The drawing primitives: where each one paints and where it is clipped.
#include "editor/draw.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "editor/editor_fixture.h"

namespace editor {
namespace {

using editor_test::EditorFixture;

class DrawTest : public EditorFixture {
 protected:
  // The rectangle of pixels with colour `c`: {minX, minY, maxX, maxY}, or all
  // -1 when there is none.
  std::array<int, 4> Extent(std::uint8_t c) {
    std::array<int, 4> e{-1, -1, -1, -1};
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        if (BufferPixel(x, y) != c) continue;
        if (e[0] < 0 || x < e[0]) e[0] = x;
        if (e[1] < 0) e[1] = y;
        if (x > e[2]) e[2] = x;
        e[3] = y;
      }
    return e;
  }
  int Count(std::uint8_t c) {
    int n = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) n += BufferPixel(x, y) == c ? 1 : 0;
    return n;
  }
};

TEST_F(DrawTest, ClearScreenBufferWritesTheHeaderAndZeroes) {
  state_.screenBuffer.assign(10, 7);
  ClearScreenBuffer(state_.Canvas());
  ASSERT_EQ(state_.screenBuffer.size(), static_cast<std::size_t>(kScreenBufferBytes));
  EXPECT_EQ(BlockWidthBits(state_.screenBuffer), 2560);
  EXPECT_EQ(BlockHeight(state_.screenBuffer), 200);
  EXPECT_EQ(state_.screenBuffer[0], 0x00);
  EXPECT_EQ(state_.screenBuffer[1], 0x0A);
  EXPECT_EQ(Count(0), 64000);
}

TEST_F(DrawTest, TextCellsAreOpaqueAndClippedBeforeTheLastRowAndColumn) {
  struct Case {
    int x, y;
    const char* text;
    std::array<int, 4> painted;  // extent of the background colour 5 painted
  };
  // A text of blanks paints its whole cells in the background colour.
  const Case cases[] = {
      {0, 0, " ", {0, 0, 7, 7}},
      {0, 0, "                                        ", {0, 0, 318, 7}},  // 40 cells
      {0, 195, " ", {0, 195, 7, 198}},
      {300, 0, "     ", {300, 0, 318, 7}},
      {-5, -5, " ", {0, 0, 2, 2}},
      {0, 199, " ", {-1, -1, -1, -1}},
      {319, 0, " ", {-1, -1, -1, -1}},
      {0, 0, "", {-1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    FillBuffer(1);
    DrawText(state_.Canvas(), c.x, c.y, c.text, 4, 5);
    EXPECT_EQ(Extent(5), c.painted) << "x=" << c.x << " y=" << c.y << " text='" << c.text << "'";
  }
}

TEST_F(DrawTest, TextSkipsCellsWithoutAGlyphAndDrawsCodeZeroAsABlank) {
  FillBuffer(1);
  const std::string text{'A', '\n', static_cast<char>(200), 'B', '\0'};
  DrawText(state_.Canvas(), 0, 0, text, 4, 5);
  EXPECT_EQ(CharacterAt(0, 0, 4), 'A');
  for (int x = 8; x < 24; ++x)
    for (int y = 0; y < 8; ++y) ASSERT_EQ(BufferPixel(x, y), 1) << x << "," << y;
  EXPECT_EQ(CharacterAt(24, 0, 4), 'B');
  for (int x = 32; x < 40; ++x)
    for (int y = 0; y < 8; ++y) ASSERT_EQ(BufferPixel(x, y), 5) << x << "," << y;
}

TEST_F(DrawTest, TextUsesForegroundForInkAndBackgroundElsewhere) {
  DrawText(state_.Canvas(), 16, 24, "Hi", 15, 9);
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(BufferPixel(16 + k, 24 + r), state_.tables.Glyph('H', k, r) ? 15 : 9);
      EXPECT_EQ(BufferPixel(24 + k, 24 + r), state_.tables.Glyph('i', k, r) ? 15 : 9);
    }
}

TEST_F(DrawTest, LinesWalkLeftToRightAndStopAtTheRightEdge) {
  DrawLine(state_.Canvas(), 0, 53, 319, 53, 15);
  EXPECT_EQ(Extent(15), (std::array<int, 4>{0, 53, 319, 53}));
  EXPECT_EQ(Count(15), 320);

  ClearScreenBuffer(state_.Canvas());
  DrawLine(state_.Canvas(), 400, 0, 0, 0, 15);  // swapped end points, beyond the edge
  EXPECT_EQ(Count(15), 320);

  ClearScreenBuffer(state_.Canvas());
  DrawLine(state_.Canvas(), -10, 5, 10, 5, 15);
  EXPECT_EQ(Extent(15), (std::array<int, 4>{0, 5, 10, 5}));
}

TEST_F(DrawTest, SteepLinesStepRowsByTheErrorSum) {
  // A vertical line starts one row after its first end point: the walk moves
  // before it plots.
  DrawLine(state_.Canvas(), 5, 10, 5, 20, 15);
  EXPECT_EQ(Extent(15), (std::array<int, 4>{5, 11, 5, 20}));
  EXPECT_EQ(Count(15), 10);

  // Upwards: the row step is -1 and the line ends at its upper end point.
  ClearScreenBuffer(state_.Canvas());
  DrawLine(state_.Canvas(), 5, 20, 5, 10, 15);
  EXPECT_EQ(Extent(15), (std::array<int, 4>{5, 10, 5, 19}));

  // dx 2, dy 4: at x 0, e = 4 steps once to row 1 (e 2); at x 1, e = 6 steps
  // to rows 2 and 3; at x 2, e = 6 steps to row 4, then row 5 = y2 + 1 ends
  // the line.
  ClearScreenBuffer(state_.Canvas());
  DrawLine(state_.Canvas(), 0, 0, 2, 4, 15);
  EXPECT_EQ(Count(15), 4);
  EXPECT_EQ(BufferPixel(0, 1), 15);
  EXPECT_EQ(BufferPixel(1, 2), 15);
  EXPECT_EQ(BufferPixel(1, 3), 15);
  EXPECT_EQ(BufferPixel(2, 4), 15);

  // A gentle line: dx 4, dy 1 stays on row 0 until e passes 4 at x 4.
  ClearScreenBuffer(state_.Canvas());
  DrawLine(state_.Canvas(), 0, 0, 4, 1, 15);
  EXPECT_EQ(Count(15), 5);
  EXPECT_EQ(BufferPixel(3, 0), 15);
  EXPECT_EQ(BufferPixel(4, 1), 15);

  // Rows off the screen are skipped while the walk goes on.
  ClearScreenBuffer(state_.Canvas());
  DrawLine(state_.Canvas(), 0, -5, 0, 5, 15);
  EXPECT_EQ(Extent(15), (std::array<int, 4>{0, 0, 0, 5}));
}

TEST_F(DrawTest, RectanglesAreClosedFrames) {
  DrawRect(state_.Canvas(), 0, 8, 158, 51, 15);
  EXPECT_EQ(Extent(15), (std::array<int, 4>{0, 8, 158, 51}));
  for (const auto& [x, y] : {std::pair{0, 8}, {158, 8}, {0, 51}, {158, 51}})
    EXPECT_EQ(BufferPixel(x, y), 15) << x << "," << y;
  EXPECT_EQ(Count(15), 2 * 159 + 2 * 42);
  EXPECT_EQ(BufferPixel(1, 9), 0);
}

class CursorTest : public DrawTest {
 protected:
  CursorTest() {
    // Every value of the picture set to colour 15, so the drawn part is visible.
    state_.cursorImage.fill(3);
  }
};

TEST_F(CursorTest, CursorPictureIsClippedAtEveryEdge) {
  struct Case {
    int x, y;
    std::array<int, 4> extent;
  };
  const Case cases[] = {
      {0, 0, {0, 0, 15, 15}},     {310, 190, {310, 190, 319, 199}},
      {-5, -5, {0, 0, 10, 10}},   {319, 199, {319, 199, 319, 199}},
      {-16, 0, {-1, -1, -1, -1}}, {320, 0, {-1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    ClearScreenBuffer(state_.Canvas());
    DrawMouseCursor(state_.Canvas(), c.x, c.y);
    EXPECT_EQ(Extent(15), c.extent) << "x=" << c.x << " y=" << c.y;
  }
}

TEST_F(CursorTest, CursorValuesAreStoredColumnByColumn) {
  state_.cursorImage.fill(0);
  state_.cursorImage[16 * 3 + 1] = 3;  // column 3, row 1
  DrawMouseCursor(state_.Canvas(), 100, 50);
  EXPECT_EQ(Extent(15), (std::array<int, 4>{103, 51, 103, 51}));
}

TEST_F(CursorTest, EachCursorValueActsOnThePixelUnderIt) {
  struct Case {
    std::int16_t value;
    std::uint8_t under, after;
  };
  const Case cases[] = {
      {0, 15, 15}, {1, 15, 0}, {3, 0, 15}, {2, 0, 8},   {2, 15, 7},   {2, 9, 1},
      {2, 14, 14}, {2, 8, 8},  {2, 1, 1},  {4, 15, 15}, {-1, 15, 15}, {99, 0, 0},
  };
  for (const auto& c : cases) {
    state_.cursorImage.fill(0);
    state_.cursorImage[0] = c.value;
    ScreenBufferPixel(state_.screenBuffer, 40, 40) = c.under;
    DrawMouseCursor(state_.Canvas(), 40, 40);
    EXPECT_EQ(BufferPixel(40, 40), c.after) << "value=" << c.value << " under=" << int{c.under};
  }
}

TEST_F(DrawTest, ShowScreenBufferReplacesTheWholeScreen) {
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      ScreenBufferPixel(state_.screenBuffer, x, y) = static_cast<std::uint8_t>(x ^ y);
  ShowScreenBuffer(state_.Canvas());
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(ScreenPixel(x, y), static_cast<std::uint8_t>(x ^ y));
}

TEST_F(DrawTest, ScreenBlocksSaveAndRestoreWithTheirHeader) {
  for (int offset = 0; offset < 64000; ++offset)
    console::WriteFrameBuffer(state_.machine, static_cast<std::uint16_t>(offset),
                              static_cast<std::uint8_t>(offset % 251));
  BlockImage block(kPreviewSaveBufferBytes, 0);
  SaveScreenBlock(state_.Canvas(), 79, 49, 240, 150, block);
  EXPECT_EQ(block.size(), static_cast<std::size_t>(kPreviewSaveBufferBytes));
  EXPECT_EQ(BlockWidthBits(block), 1296);
  EXPECT_EQ(BlockHeight(block), 102);
  EXPECT_EQ(block[4], (320 * 49 + 79) % 251);
  EXPECT_EQ(block[4 + 161], (320 * 49 + 240) % 251);
  EXPECT_EQ(block[4 + 162], (320 * 50 + 79) % 251);

  FillScreenRect(state_.Canvas(), 0, 0, 319, 199, 0);
  RestoreScreenBlock(state_.Canvas(), 79, 49, block);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool inside = x >= 79 && x <= 240 && y >= 49 && y <= 150;
      ASSERT_EQ(ScreenPixel(x, y), inside ? (320 * y + x) % 251 : 0) << x << "," << y;
    }
}

TEST_F(DrawTest, ScreenBlocksAreClippedAtTheScreenEdges) {
  // The corner 310..319 x 195..199 numbered pixel by pixel (10 + x + 10 y
  // from its top left), so a pixel restored in the wrong place shows.
  FillScreenRect(state_.Canvas(), 0, 0, 319, 199, 3);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 10; ++x) {
      FillScreenRect(state_.Canvas(), 310 + x, 195 + y, 310 + x, 195 + y,
                     static_cast<std::uint8_t>(10 + x + 10 * y));
    }
  }
  BlockImage block;
  SaveScreenBlock(state_.Canvas(), 310, 195, 329, 204, block);  // grows to fit 20 x 10
  EXPECT_EQ(BlockWidthBits(block), 160);
  EXPECT_EQ(BlockHeight(block), 10);
  EXPECT_EQ(block[4], 10);
  EXPECT_EQ(block[4 + 9], 19);
  EXPECT_EQ(block[4 + 10], 0);  // x 320 is beyond the screen
  EXPECT_EQ(block[4 + 20], 20);
  EXPECT_EQ(block[4 + 5 * 20], 0);  // y 200 too

  // Run off two edges: only what fits is written, nothing wraps.
  FillScreenRect(state_.Canvas(), 0, 0, 319, 199, 5);
  RestoreScreenBlock(state_.Canvas(), 315, 197, block);
  const auto wrongPixels = [&] {
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const int want = x >= 315 && y >= 197 ? 10 + (x - 315) + 10 * (y - 197) : 5;
        if (ScreenPixel(x, y) != want && ++wrong < 5) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
    return wrong;
  };
  EXPECT_EQ(wrongPixels(), 0);

  BlockImage broken = {0x00, 0x0A, 200, 0, 1, 2};  // promises 320 x 200, holds 2 pixels
  RestoreScreenBlock(state_.Canvas(), 0, 0, broken);
  EXPECT_EQ(wrongPixels(), 0) << "a block shorter than its size draws nothing";
}

TEST_F(DrawTest, ScreenRectanglesOutlineAndFill) {
  OutlineScreenRect(state_.Canvas(), 79, 49, 240, 150, 15);
  FillScreenRect(state_.Canvas(), 80, 50, 239, 149, 2);
  int outline = 0, fill = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      outline += ScreenPixel(x, y) == 15;
      fill += ScreenPixel(x, y) == 2;
    }
  EXPECT_EQ(outline, 2 * 162 + 2 * 100);
  EXPECT_EQ(fill, 160 * 100);
  EXPECT_EQ(ScreenPixel(79, 49), 15);
  EXPECT_EQ(ScreenPixel(240, 150), 15);
}

// A rectangle reaching off the screen fills only its part on the screen, the
// corners taken in either order; an offset that wrapped would paint the top.
TEST_F(DrawTest, ScreenRectanglesAreClippedToTheScreen) {
  struct Case {
    int x1, y1, x2, y2;
    std::array<int, 4> filled;  // {minX, minY, maxX, maxY}, or all -1
  };
  const Case cases[] = {
      {-10, -10, 400, 400, {0, 0, 319, 199}},   {-10, 190, 400, 400, {0, 190, 319, 199}},
      {400, 400, -10, 190, {0, 190, 319, 199}}, {300, -50, 330, 5, {300, 0, 319, 5}},
      {-5, -5, -1, -1, {-1, -1, -1, -1}},       {320, 0, 330, 10, {-1, -1, -1, -1}},
      {0, 200, 319, 300, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    FillScreenRect(state_.Canvas(), 0, 0, 319, 199, 0);
    FillScreenRect(state_.Canvas(), c.x1, c.y1, c.x2, c.y2, 6);
    std::array<int, 4> e{-1, -1, -1, -1};
    int filled = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        if (ScreenPixel(x, y) != 6) continue;
        ++filled;
        if (e[0] < 0 || x < e[0]) e[0] = x;
        if (e[1] < 0) e[1] = y;
        if (x > e[2]) e[2] = x;
        e[3] = y;
      }
    const std::string name = std::to_string(c.x1) + "," + std::to_string(c.y1) + " " +
                             std::to_string(c.x2) + "," + std::to_string(c.y2);
    EXPECT_EQ(e, c.filled) << name;
    const int area =
        c.filled[0] < 0 ? 0 : (c.filled[2] - c.filled[0] + 1) * (c.filled[3] - c.filled[1] + 1);
    EXPECT_EQ(filled, area) << name << ": the whole rectangle, nothing else";
  }
}

TEST_F(DrawTest, TextOnScreenFollowsTheBufferRules) {
  tables::DrawTextOnScreen(state_.machine, state_.tables, 312, 192, "Ab", 1, 0);
  DrawText(state_.Canvas(), 312, 192, "Ab", 1, 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(ScreenPixel(x, y), BufferPixel(x, y)) << x << "," << y;
  for (int y = 192; y < 200; ++y) EXPECT_EQ(ScreenPixel(319, y), 0);
}

}  // namespace
}  // namespace editor
