// The lookup tables: angle tables by formula, glyphs captured from the BIOS.
#include "tables/tables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ios>

#include "common/test_machine.h"
#include "exact_math/exact_math.h"
#include "platform/font8x8.h"

namespace tables {
namespace {

// The C library's sine and cosine as floats: each entry or a neighbour of
// it, since a library need not round correctly (the entries themselves are
// checked against the program's own correctly rounded functions below).
TEST(AngleTables, ExactAtZeroAndWithinAFloatUlpOfTheCLibrary) {
  LookupTables t;
  BuildAngleTables(t);
  EXPECT_EQ(t.sinTable[0], 0.0f);
  EXPECT_EQ(t.cosTable[0], 1.0f);
  const auto near = [](float entry, double library) {
    const float f = static_cast<float>(library);
    return f == entry || f == std::nextafter(entry, 2.0f) || f == std::nextafter(entry, -2.0f);
  };
  const double pi = 3.1415929794311523;  // the float 3.141593
  for (int i = 0; i < 256; ++i) {
    const double angle = (2.0 * i) * pi / 256.0;
    EXPECT_TRUE(near(t.sinTable[i], std::sin(angle))) << "i " << i;
    EXPECT_TRUE(near(t.cosTable[i], std::cos(angle))) << "i " << i;
  }
}

// The written-out tables against their definition, bit for bit (the sign of
// a zero included).
TEST(AngleTables, EveryEntryIsTheProgramsOwnSineAndCosine) {
  LookupTables t;
  BuildAngleTables(t);
  const double pi = static_cast<double>(3.141593f);
  for (int i = 0; i < 256; ++i) {
    const double angle = (2.0 * i) * pi / 256.0;
    const auto sine = static_cast<float>(exact_math::Sin(angle));
    const auto cosine = static_cast<float>(exact_math::Cos(angle));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(t.sinTable[i]), std::bit_cast<std::uint32_t>(sine))
        << "sine " << i << " should be " << std::hexfloat << sine;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(t.cosTable[i]), std::bit_cast<std::uint32_t>(cosine))
        << "cosine " << i << " should be " << std::hexfloat << cosine;
  }
}

TEST(AngleTables, QuarterTurnsWithinRounding) {
  LookupTables t;
  BuildAngleTables(t);
  EXPECT_NEAR(t.sinTable[64], 1.0f, 1e-6f);
  EXPECT_NEAR(t.cosTable[128], -1.0f, 1e-6f);
  EXPECT_NEAR(t.sinTable[192], -1.0f, 1e-6f);
  for (int i = 0; i < 256; ++i) {
    EXPECT_NEAR(t.sinTable[i], t.cosTable[(i + 192) % 256], 2e-6f) << "i " << i;
  }
}

TEST(AngleTables, PiIsTheFloatNot) {
  // sin(128 steps) is sin(3.14159298...), a small negative number, not 0.
  LookupTables t;
  BuildAngleTables(t);
  EXPECT_LT(t.sinTable[128], 0.0f);
  EXPECT_GT(t.sinTable[128], -1e-6f);
}

class GlyphTableTest : public ::testing::Test {
 protected:
  GlyphTableTest() {
    m.SetGraphicsMode();
    BuildGlyphTable(m.state.tables, m.state.machine);
  }
  test_support::TestMachine m;
};

TEST_F(GlyphTableTest, BlankIsAllZero) {
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) EXPECT_EQ(m.state.tables.Glyph(' ', x, y), 0) << x << "," << y;
  }
}

TEST_F(GlyphTableTest, EachCellIsTheTeletypeFontInColumnRowOrder) {
  for (int c = kFirstGlyph; c <= kLastGlyph; ++c) {
    for (int x = 0; x < 8; ++x) {
      for (int y = 0; y < 8; ++y) {
        const bool ink = (platform::FontRow(c, y) & (0x80 >> x)) != 0;
        ASSERT_EQ(m.state.tables.Glyph(c, x, y), ink ? 15 : 0)
            << "code " << c << " x " << x << " y " << y;
      }
    }
  }
}

TEST_F(GlyphTableTest, LettersHaveInk) {
  for (const char c : {'A', 'g', 'M', '0'}) {
    int ink = 0;
    for (int x = 0; x < 8; ++x) {
      for (int y = 0; y < 8; ++y) ink += m.state.tables.Glyph(c, x, y) != 0;
    }
    EXPECT_GT(ink, 5) << c;
  }
}

TEST_F(GlyphTableTest, TheCaptureLeavesTheLastCharacterOnScreen) {
  // The capture prints on the visible screen; start-up clears it afterwards.
  int ink = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) ink += m.pc.ReadA000(static_cast<std::uint16_t>(320 * y + x)) != 0;
  }
  EXPECT_GT(ink, 0);
  EXPECT_EQ(m.pc.ReadA000(8), 0);
}

}  // namespace
}  // namespace tables
