// The BIOS teletype: the font it draws with and the lines it prints.
#include <gtest/gtest.h>

#include "platform/emulated_pc.h"
#include "platform/font8x8.h"

namespace platform {
namespace {

// Checks the character bitmaps through FontRow, then the BIOS text output that draws with them.
// The tests that look at pixels call SetVga first, since only a graphics mode shows the drawn
// text. They then read the screen either through ReadA000, pixel by pixel against the bitmap, or
// through InkInCell, which only tells a blank cell from a drawn one.
void SetVga(EmulatedPc& pc) {
  RegisterBlock regs;
  regs.ax = 0x0013;
  pc.Interrupt10(regs, false);
}

// Counts the non-zero pixels of one 8x8 cell. Column 1, row 2 starts at 16 * 320 + 8 = 5128.
// Columns must stay in 0 to 39 and rows in 0 to 24, as nothing is checked here.
int InkInCell(const EmulatedPc& pc, int column, int row) {
  int ink = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) ink += pc.FrameBuffer()[(row * 8 + y) * 320 + column * 8 + x] != 0;
  }
  return ink;
}

TEST(Font8x8, BlankIsEmptyAndEveryOtherCharacterHasInk) {
  for (int y = 0; y < 8; ++y) EXPECT_EQ(FontRow(' ', y), 0) << "row " << y;
  for (int c = 33; c <= 127; ++c) {
    int rows = 0;
    for (int y = 0; y < 8; ++y) rows += FontRow(c, y) != 0;
    EXPECT_GT(rows, 0) << "code " << c;
  }
}

TEST(Font8x8, CharactersDiffer) {
  for (int a = 32; a <= 127; ++a) {
    for (int b = a + 1; b <= 127; ++b) {
      bool same = true;
      for (int y = 0; y < 8; ++y) same = same && FontRow(a, y) == FontRow(b, y);
      EXPECT_FALSE(same) << "codes " << a << " and " << b;
    }
  }
}

TEST(Font8x8, CodesOutsideTheFontAreBlank) {
  for (const int c : {0, 31, 128, 255, -1}) {
    for (int y = 0; y < 8; ++y) EXPECT_EQ(FontRow(c, y), 0) << "code " << c;
  }
  EXPECT_EQ(FontRow('A', 8), 0);
}

TEST(EmulatedTeletype, PrintAtDrawsTheCellInColour15OnZero) {
  EmulatedPc pc;
  SetVga(pc);
  // The fill value 4 is neither ink (15) nor ground (0), so a pixel PrintAt skips inside the cell
  // shows up, and so does one it touches outside.
  for (int i = 0; i < 320 * 200; ++i) pc.WriteA000(static_cast<std::uint16_t>(i), 4);
  pc.PrintAt('A');
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The highest bit is the leftmost pixel: x = 0 tests 0x80, x = 7 tests 0x01.
      const bool ink = (FontRow('A', y) & (0x80 >> x)) != 0;
      EXPECT_EQ(pc.ReadA000(static_cast<std::uint16_t>(320 * y + x)), ink ? 15 : 0)
          << "x " << x << " y " << y;
    }
  }
  EXPECT_EQ(pc.ReadA000(8), 4);        // right of the cell
  EXPECT_EQ(pc.ReadA000(320 * 8), 4);  // below the cell
}

TEST(EmulatedTeletype, PrintAtReplacesThePreviousCharacter) {
  EmulatedPc pc;
  SetVga(pc);
  pc.PrintAt('W');
  // The space lands in the same cell because PrintAt does not advance the cursor, and it has to
  // write its zero pixels to erase the W.
  pc.PrintAt(' ');
  EXPECT_EQ(InkInCell(pc, 0, 0), 0);
}

TEST(EmulatedTeletype, PrintLineKeepsTheLineAndDrawsItInGraphicsMode) {
  EmulatedPc pc;
  pc.EchoPrintedLines(false);
  SetVga(pc);
  pc.PrintLine("AB");
  pc.PrintLine("C");
  ASSERT_EQ(pc.PrintedLines().size(), 2u);
  EXPECT_EQ(pc.PrintedLines()[0], "AB");
  EXPECT_EQ(pc.PrintedLines()[1], "C");
  EXPECT_GT(InkInCell(pc, 0, 0), 0);
  EXPECT_GT(InkInCell(pc, 1, 0), 0);
  EXPECT_EQ(InkInCell(pc, 2, 0), 0);
  EXPECT_GT(InkInCell(pc, 0, 1), 0);
}

TEST(EmulatedTeletype, LongLinesWrapAndTheScreenScrollsAtTheBottom) {
  EmulatedPc pc;
  pc.EchoPrintedLines(false);
  SetVga(pc);
  // 40 characters fill row 0 and the 41st goes to row 1, so the cursor then stands on row 2; 22
  // empty lines bring it to 24.
  pc.PrintLine(std::string(41, 'X'));  // rows 0 and 1
  EXPECT_GT(InkInCell(pc, 39, 0), 0);
  EXPECT_GT(InkInCell(pc, 0, 1), 0);
  EXPECT_EQ(InkInCell(pc, 1, 1), 0);
  for (int i = 0; i < 22; ++i) pc.PrintLine("");  // the cursor reaches row 24, the last
  pc.PrintLine("Z");                              // drawn on row 24, then one scroll
  EXPECT_EQ(InkInCell(pc, 39, 0), 0);             // row 1 (one X) moved to row 0
  EXPECT_GT(InkInCell(pc, 0, 0), 0);
  EXPECT_GT(InkInCell(pc, 0, 23), 0);  // the Z after the scroll
}

TEST(EmulatedTeletype, PrintLineInTextModeOnlyKeepsTheLine) {
  EmulatedPc pc;
  pc.EchoPrintedLines(false);
  pc.PrintLine("Error");
  EXPECT_EQ(pc.Mode(), VideoMode::kText);
  ASSERT_EQ(pc.PrintedLines().size(), 1u);
  EXPECT_EQ(pc.PrintedLines()[0], "Error");
}

TEST(EmulatedTeletype, PrintLineEchoesToStdout) {
  EmulatedPc pc;
  testing::internal::CaptureStdout();
  pc.PrintLine("Error:  Cannot detect VESA.");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error:  Cannot detect VESA.\n");
}

}  // namespace
}  // namespace platform
