// Conventional memory of the emulated PC: DOS blocks allocated first fit and
// released, bytes by segment and offset, and the VESA information blocks the
// BIOS writes at es:di.
#include <gtest/gtest.h>

#include "platform/emulated_pc.h"

namespace platform {
namespace {

TEST(EmulatedMemory, BlocksAreHandedOutFirstFitAndReleased) {
  EmulatedPc pc;
  const std::uint16_t a = pc.AllocateMemory(16);
  const std::uint16_t b = pc.AllocateMemory(16);
  EXPECT_EQ(a, EmulatedPc::kFirstFreeSegment);
  EXPECT_EQ(b, a + 16);
  pc.FreeMemory(a);
  EXPECT_EQ(pc.AllocatedBlockCount(), 1);
  EXPECT_EQ(pc.AllocateMemory(8), a) << "the gap left by the first block";
  EXPECT_EQ(pc.AllocateMemory(9), b + 16) << "too big for what is left of the gap";
  pc.FreeMemory(0x1234);  // starts no block
  EXPECT_EQ(pc.AllocatedBlockCount(), 3);
  EXPECT_EQ(pc.AllocateMemory(0), 0);
  EXPECT_EQ(pc.AllocateMemory(0xA000 - EmulatedPc::kFirstFreeSegment), 0) << "more than is free";
}

TEST(EmulatedMemory, SegmentAndOffsetAddressTheSameBytes) {
  EmulatedPc pc;
  pc.WriteMemory(0x1000, 0x0012, 7);
  EXPECT_EQ(pc.ReadMemory(0x1001, 0x0002), 7);
  // Beyond the 640 KB nothing is kept.
  pc.WriteMemory(0xA000, 0, 9);
  EXPECT_EQ(pc.ReadMemory(0xA000, 0), 0);
  pc.WriteMemory(0x9FFF, 0x0010, 9);
  EXPECT_EQ(pc.ReadMemory(0xA000, 0), 0);
}

TEST(EmulatedMemory, InformationBlocksGoToEsDiOnlyInTheSegmentForm) {
  for (const bool loadSegments : {false, true}) {
    EmulatedPc pc;
    for (const std::uint16_t function : {std::uint16_t{0x4F00}, std::uint16_t{0x4F01}}) {
      RegisterBlock regs;
      regs.ax = function;
      regs.cx = 0x111;
      regs.es = 0x2000;
      regs.di = 0x0100;
      pc.Interrupt10(regs, loadSegments);
      EXPECT_EQ(regs.ax, 0x004F);
      int written = 0;
      for (int i = 0; i < 256; ++i) {
        written += pc.ReadMemory(0x2000, static_cast<std::uint16_t>(0x100 + i)) != 0;
      }
      EXPECT_EQ(written > 0, loadSegments) << "function " << function;
      if (function == 0x4F00 && loadSegments) {
        EXPECT_EQ(pc.ReadMemory(0x2000, 0x100), 'V');
        // The mode list pointer leads to 0x111, then the end mark.
        const auto word = [&pc](int offset) {
          const auto at = static_cast<std::uint16_t>(offset);
          return pc.ReadMemory(0x2000, at) |
                 (pc.ReadMemory(0x2000, static_cast<std::uint16_t>(at + 1)) << 8);
        };
        const int list = word(0x10E);
        EXPECT_EQ(word(list), 0x111);
        EXPECT_EQ(word(list + 2), 0xFFFF);
      }
      // Clear for the next function.
      for (int i = 0; i < 256; ++i)
        pc.WriteMemory(0x2000, static_cast<std::uint16_t>(0x100 + i), 0);
    }
  }
}

}  // namespace
}  // namespace platform
