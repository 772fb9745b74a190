// The DAC behind ports 0x3C8 and 0x3C9, and the palette a mode set loads.
#include <gtest/gtest.h>

#include "platform/emulated_pc.h"
#include "platform/vga_palette.h"

namespace platform {
namespace {

// Three data writes fill one entry, and the index moves on after the blue one, so six writes after
// index 200 fill entries 200 and 201.
TEST(EmulatedDac, IndexThenRedGreenBlueThenTheIndexMovesOn) {
  EmulatedPc pc;
  pc.Out(kDacWriteIndexPort, 200);
  for (const int v : {1, 2, 3, 4, 5, 6}) pc.Out(kDacDataPort, static_cast<std::uint8_t>(v));
  EXPECT_EQ(pc.Dac()[200], (DacColor{1, 2, 3}));
  EXPECT_EQ(pc.Dac()[201], (DacColor{4, 5, 6}));
}

TEST(EmulatedDac, OnlySixBitsAreKept) {
  EmulatedPc pc;
  pc.Out(kDacWriteIndexPort, 0);
  // 0x40 tells masking from clamping: its low six bits are 0, where a clamp would give 63. 0xFF
  // keeps 63 either way.
  for (const int v : {0xFF, 0x40, 0x3F}) pc.Out(kDacDataPort, static_cast<std::uint8_t>(v));
  EXPECT_EQ(pc.Dac()[0], (DacColor{63, 0, 63}));
}

TEST(EmulatedDac, IndexWrapsAfter255) {
  EmulatedPc pc;
  pc.Out(kDacWriteIndexPort, 255);
  // The second triple has no entry 256 to go to, so it must land in entry 0.
  for (const int v : {7, 7, 7, 8, 8, 8}) pc.Out(kDacDataPort, static_cast<std::uint8_t>(v));
  EXPECT_EQ(pc.Dac()[255], (DacColor{7, 7, 7}));
  EXPECT_EQ(pc.Dac()[0], (DacColor{8, 8, 8}));
}

TEST(EmulatedDac, ANewIndexRestartsTheCycleAtRed) {
  EmulatedPc pc;
  pc.Out(kDacWriteIndexPort, 10);
  pc.Out(kDacDataPort, 9);  // red of 10, then a new index
  pc.Out(kDacWriteIndexPort, 20);
  // Had the cycle stayed at green, the 1 would land in the green of entry 20 and the colour would
  // come out shifted.
  for (const int v : {1, 2, 3}) pc.Out(kDacDataPort, static_cast<std::uint8_t>(v));
  EXPECT_EQ(pc.Dac()[20], (DacColor{1, 2, 3}));
  // A channel is stored as it is written, without waiting for the rest of its triple.
  EXPECT_EQ(pc.Dac()[10].red, 9);
}

TEST(EmulatedDac, RecordsPortWritesOnlyWhenAsked) {
  EmulatedPc pc;
  pc.Out(kDacWriteIndexPort, 1);
  // Recording starts switched off, and this first write must not turn up in the list compared
  // below either.
  EXPECT_TRUE(pc.PortWrites().empty());
  pc.RecordPortWrites(true);
  pc.Out(kDacWriteIndexPort, 5);
  pc.Out(kDacDataPort, 6);
  const std::vector<PortWrite> expected = {{0x3C8, 5}, {0x3C9, 6}};
  EXPECT_EQ(pc.PortWrites(), expected);
}

TEST(StandardVgaPalette, WellKnownEntries) {
  struct Case {
    int index;
    DacColor color;
  };
  // After 16 fixed colours and 16 greys, the rings begin at 32, 24 entries each. Within the first,
  // blue, magenta, red, yellow, green and cyan stand four entries apart, at 32, 36, 40, 44, 48 and
  // 52.
  const Case cases[] = {
      {0, {0, 0, 0}},      {1, {0, 0, 42}},    {6, {42, 21, 0}},  {7, {42, 42, 42}},
      {8, {21, 21, 21}},   {15, {63, 63, 63}}, {16, {0, 0, 0}},   {23, {24, 24, 24}},
      {31, {63, 63, 63}},  {32, {0, 0, 63}},   {36, {63, 0, 63}}, {40, {63, 0, 0}},
      {44, {63, 63, 0}},   {48, {0, 63, 0}},   {52, {0, 63, 63}}, {55, {0, 16, 63}},
      {56, {31, 31, 63}},  {80, {45, 45, 63}}, {104, {0, 0, 28}}, {128, {14, 14, 28}},
      {152, {20, 20, 28}}, {176, {0, 0, 16}},  {200, {8, 8, 16}}, {224, {11, 11, 16}},
      {247, {11, 12, 16}}, {248, {0, 0, 0}},   {255, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StandardVgaPalette()[c.index], c.color) << "index " << c.index;
  }
}

TEST(StandardVgaPalette, EachRingOfHuesStaysWithinItsLevels) {
  // Every hue of a ring has its strongest channel at the ring's top level.
  const int tops[9] = {63, 63, 63, 28, 28, 28, 16, 16, 16};
  for (int ring = 0; ring < 9; ++ring) {
    for (int h = 0; h < 24; ++h) {
      // The last ring and hue give 32 + 24 * 8 + 23 = 247, just before the black entries from 248.
      const DacColor c = StandardVgaPalette()[32 + 24 * ring + h];
      EXPECT_EQ(std::max({c.red, c.green, c.blue}), tops[ring]) << "ring " << ring << " hue " << h;
    }
  }
}

}  // namespace
}  // namespace platform
