// The DAC writes and the grey ramp, checked in the emulated DAC and on its ports.
#include "display/palette.h"

#include <gtest/gtest.h>

#include "display_machine.h"
#include "platform/vga_palette.h"

namespace {

using platform::DacColor;
using platform::PortWrite;

TEST(Palette, GreyRampHasItsNamedLevelsAndLeavesTheStandardEntries) {
  display_test::DisplayMachine t;
  display::SetGreyRamp(t.state.machine);
  const platform::DacTable& dac = t.pc.Dac();
  struct Case {
    int index;
    std::uint8_t level;
  };
  // Up to 223 the level is the index less 191, from 224 on the index less 192, so 32 appears
  // twice: 64 entries share the 63 levels from 1 to 63.
  const Case cases[] = {{192, 1},  {193, 2},  {222, 31}, {223, 32},
                        {224, 32}, {225, 33}, {254, 62}, {255, 63}};
  for (const Case& c : cases) {
    EXPECT_EQ(dac[c.index], (DacColor{c.level, c.level, c.level})) << "index " << c.index;
  }
  // Together with the fixed levels above, steps of 0 or 1 settle the red of every entry in
  // between: 31 steps from 1 at 192 to 32 at 223 leave no room for a repeat.
  for (int i = 193; i < 256; ++i) {
    EXPECT_GE(dac[i].red, dac[i - 1].red) << "index " << i;
    EXPECT_LE(dac[i].red - dac[i - 1].red, 1) << "index " << i;
  }
  const platform::DacTable& standard = platform::StandardVgaPalette();
  for (int i = 0; i < 192; ++i) EXPECT_EQ(dac[i], standard[i]) << "index " << i;
}

TEST(Palette, OneEntryIsTheIndexThenRedGreenBlueLowBytes) {
  display_test::DisplayMachine t;
  t.pc.RecordPortWrites(true);
  display::SetDacColor(t.state.machine, 300, 65, 2, 3);  // 300 and 65 keep their low bytes
  // The index goes out once, as 300 - 256 = 44, and the three channels follow on the data port.
  // The port sees the whole byte 65.
  const std::vector<PortWrite> expected = {{0x3C8, 44}, {0x3C9, 65}, {0x3C9, 2}, {0x3C9, 3}};
  EXPECT_EQ(t.pc.PortWrites(), expected);
  // The DAC keeps six bits a channel, so 65 is stored as 65 - 64 = 1.
  EXPECT_EQ(t.pc.Dac()[44], (DacColor{1, 2, 3}));
}

TEST(Palette, SingleIndexRampWritesOnlyTheEndColour) {
  display_test::DisplayMachine t;
  t.pc.RecordPortWrites(true);
  // The arguments are the first index and its start colour, then the last index and its end
  // colour.
  display::SetPaletteRamp(t.state.machine, 10, 0, 0, 0, 10, 20, 30, 40);
  const std::vector<PortWrite> expected = {{0x3C8, 10}, {0x3C9, 20}, {0x3C9, 30}, {0x3C9, 40}};
  EXPECT_EQ(t.pc.PortWrites(), expected);
}

TEST(Palette, RampStepsFromTheStartColourWithoutWritingIt) {
  display_test::DisplayMachine t;
  // Four entries from 0 to 10: steps of 2.5 give 2.5, 5, 7.5, 10, rounded
  // halves to even: 2, 5, 8, 10. Falling channels round the same way.
  display::SetPaletteRamp(t.state.machine, 20, 0, 10, 63, 23, 10, 0, 63);
  const platform::DacTable& dac = t.pc.Dac();
  EXPECT_EQ(dac[20], (DacColor{2, 8, 63}));
  EXPECT_EQ(dac[21], (DacColor{5, 5, 63}));
  EXPECT_EQ(dac[22], (DacColor{8, 2, 63}));
  EXPECT_EQ(dac[23], (DacColor{10, 0, 63}));
  // The start colour belongs one step before the first entry, yet entry 19 must not receive it.
  EXPECT_EQ(dac[19], platform::StandardVgaPalette()[19]);
}

TEST(Palette, ReversedRangeWritesNothing) {
  display_test::DisplayMachine t;
  t.pc.RecordPortWrites(true);
  // With the first index one above the last, not even the index port may be touched.
  display::SetPaletteRamp(t.state.machine, 11, 0, 0, 0, 10, 63, 63, 63);
  EXPECT_TRUE(t.pc.PortWrites().empty());
}

}  // namespace
