// The VESA display: detection, the mode and its messages, packed pixels and
// the bank window, checked in the emulated BIOS and video memory.
#include "display/vesa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "display_machine.h"
#include "platform/program_end.h"

namespace {

using display_test::DisplayMachine;
using platform::VesaSupport;
using tracer::RayColor;

constexpr std::uint16_t kWindowCall = 0x4F05;

std::uint32_t OffsetOf(int x, int y) { return static_cast<std::uint32_t>((y * 640 + x) * 2); }

TEST(Vesa, InitSetsTheHighColourModeAndItsSize) {
  DisplayMachine t;
  t.state.vesa.CurrentBank = 7;
  t.state.vesa.BankFactor = 3;
  display::InitVesaDisplay(t.state.Screen());
  EXPECT_EQ(t.pc.Mode(), platform::VideoMode::kVesa111);
  EXPECT_EQ(t.state.screen.ScreenWidth, 640);
  EXPECT_EQ(t.state.screen.ScreenHeight, 480);
  EXPECT_EQ(t.state.screen.ScreenMaxX, 639);
  EXPECT_EQ(t.state.screen.ScreenMaxY, 479);
  EXPECT_EQ(t.state.vesa.CurrentBank, 0);
  EXPECT_EQ(t.state.vesa.BankFactor, 1);
  EXPECT_EQ(t.pc.BiosCallCount(0x4F02), 1);
  EXPECT_TRUE(t.pc.PrintedLines().empty());
}

TEST(Vesa, DisplayThatCannotBeSetUpEndsTheProgramWithItsMessage) {
  struct Case {
    VesaSupport support;
    const char* message;
    std::int16_t widthAfter;
  };
  const Case cases[] = {{VesaSupport::kNone, "Error:  Cannot detect VESA.", 320},
                        {VesaSupport::kNoMode111, "Error:  Screen mode not available.", 640}};
  for (const Case& c : cases) {
    DisplayMachine t;
    t.pc.SetVesaSupport(c.support);
    int status = -1;
    try {
      display::InitVesaDisplay(t.state.Screen());
    } catch (const platform::ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, 1) << c.message;
    ASSERT_EQ(t.pc.PrintedLines().size(), 1u) << c.message;
    EXPECT_EQ(t.pc.PrintedLines()[0], c.message);
    EXPECT_EQ(t.pc.Mode(), platform::VideoMode::kVga13) << c.message;
    // A refused mode has already set the size it would have had.
    EXPECT_EQ(t.state.screen.ScreenWidth, c.widthAfter) << c.message;
  }
}

TEST(Vesa, DetectAsksTheControllerWithTheSegmentForm) {
  DisplayMachine t;
  EXPECT_TRUE(display::DetectVesa(t.state.machine));
  ASSERT_EQ(t.pc.BiosCalls().size(), 1u);
  EXPECT_EQ(t.pc.BiosCalls()[0].in.ax, 0x4F00);
  EXPECT_TRUE(t.pc.BiosCalls()[0].loadSegments);
  t.pc.SetVesaSupport(VesaSupport::kNone);
  EXPECT_FALSE(display::DetectVesa(t.state.machine));
}

// What the BIOS wrote at es:di of a call: the buffer stays in memory after it
// is released, so its bytes can still be read.
std::uint8_t BufferByte(const DisplayMachine& t, const platform::BiosCall& call, int i) {
  return t.pc.ReadMemory(call.in.es, static_cast<std::uint16_t>(call.in.di + i));
}

TEST(Vesa, InformationCallsGetAZeroedBufferOfTheirOwnInEsDi) {
  DisplayMachine t;
  // Leave stale bytes where the program's buffer will be, and note what lies
  // at the bottom of memory (the interrupt vectors on a real PC).
  const std::uint16_t stale = t.pc.AllocateMemory(16);
  ASSERT_NE(stale, 0);
  for (int i = 0; i < 256; ++i) t.pc.WriteMemory(stale, static_cast<std::uint16_t>(i), 0xAA);
  t.pc.FreeMemory(stale);

  // Each call's buffer is released after it, so the second one may reuse the
  // memory of the first: look at each before the next call.
  ASSERT_TRUE(display::DetectVesa(t.state.machine));
  ASSERT_EQ(t.pc.BiosCalls().size(), 1u);
  EXPECT_EQ(t.pc.AllocatedBlockCount(), 0) << "the buffer is released";
  const platform::BiosCall& controller = t.pc.BiosCalls()[0];
  EXPECT_EQ(controller.in.ax, 0x4F00);
  EXPECT_TRUE(controller.loadSegments);
  EXPECT_NE(controller.in.es, 0);
  EXPECT_EQ(std::string({static_cast<char>(BufferByte(t, controller, 0)),
                         static_cast<char>(BufferByte(t, controller, 1)),
                         static_cast<char>(BufferByte(t, controller, 2)),
                         static_cast<char>(BufferByte(t, controller, 3))}),
            "VESA");
  // Past the fields the BIOS fills in, the buffer holds the program's zeros.
  for (int i = 64; i < 256; ++i) EXPECT_EQ(BufferByte(t, controller, i), 0) << "byte " << i;

  ASSERT_TRUE(display::SetVesaMode(t.state.Screen(), display::kHighColourMode));
  ASSERT_EQ(t.pc.BiosCalls().size(), 3u);
  EXPECT_EQ(t.pc.AllocatedBlockCount(), 0) << "the buffer is released";
  const platform::BiosCall& mode = t.pc.BiosCalls()[1];
  EXPECT_EQ(mode.in.ax, 0x4F01);
  EXPECT_EQ(mode.in.cx, 0x111);
  EXPECT_TRUE(mode.loadSegments);
  EXPECT_NE(mode.in.es, 0);
  EXPECT_EQ(BufferByte(t, mode, 4), 64) << "window granularity in KB";
  EXPECT_EQ(BufferByte(t, mode, 16) | (BufferByte(t, mode, 17) << 8), 1280) << "bytes per line";
  for (int i = 64; i < 256; ++i) EXPECT_EQ(BufferByte(t, mode, i), 0) << "byte " << i;

  EXPECT_EQ(t.pc.BiosCalls()[2].in.ax, 0x4F02);
  EXPECT_FALSE(t.pc.BiosCalls()[2].loadSegments);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(t.pc.ReadMemory(0, static_cast<std::uint16_t>(i)), 0);
}

TEST(Vesa, RestoreGoesBackToTheVgaMode) {
  DisplayMachine t;
  display::InitVesaDisplay(t.state.Screen());
  display::RestoreVgaMode(t.state.machine);
  EXPECT_EQ(t.pc.Mode(), platform::VideoMode::kVga13);
  EXPECT_EQ(t.pc.BiosCalls().back().in.ax, 0x0013);
}

TEST(Vesa, PackedPixelsGoLowByteFirst) {
  DisplayMachine t;
  display::InitVesaDisplay(t.state.Screen());
  struct Case {
    RayColor colour;
    std::uint16_t packed;
    std::uint8_t lo, hi;
  };
  const Case cases[] = {{{31, 63, 31}, 0xFFFF, 0xFF, 0xFF},
                        {{1, 1, 1}, 0x0821, 0x21, 0x08},
                        {{0, 7, 0}, 0x00E0, 0xE0, 0x00},
                        {{0, 8, 0}, 0x0100, 0x00, 0x01},
                        {{0, 0, 0}, 0x0000, 0x00, 0x00}};
  for (const Case& c : cases) {
    const std::uint16_t packed = display::PackPixel565(c.colour);
    EXPECT_EQ(packed, c.packed) << "packed 0x" << std::hex << c.packed;
    display::WritePixel565(t.state.Screen(), OffsetOf(10, 0), packed);
    EXPECT_EQ(t.pc.VideoMemory()[20], c.lo) << "packed 0x" << std::hex << c.packed;
    EXPECT_EQ(t.pc.VideoMemory()[21], c.hi) << "packed 0x" << std::hex << c.packed;
  }
}

TEST(Vesa, EveryColourReadsBackAsWritten) {
  DisplayMachine t;
  display::InitVesaDisplay(t.state.Screen());
  int mismatches = 0;
  for (std::int16_t r = 0; r < 32; ++r) {
    for (std::int16_t g = 0; g < 64; ++g) {
      for (std::int16_t b = 0; b < 32; ++b) {
        // Spread over the screen so that every bank is read and written.
        const int x = (r * 64 + g) % 640;
        const int y = (b * 15 + r) % 480;
        display::WritePixel565(t.state.Screen(), OffsetOf(x, y), display::PackPixel565({r, g, b}));
        const RayColor back = display::ReadPixel565(t.state.Screen(), static_cast<std::int16_t>(x),
                                                    static_cast<std::int16_t>(y));
        if (back.red != r || back.green != g || back.blue != b) {
          if (++mismatches < 5) ADD_FAILURE() << "colour " << r << "," << g << "," << b;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Vesa, BankZeroEndsInsideRow51) {
  DisplayMachine t;
  display::InitVesaDisplay(t.state.Screen());
  t.pc.ClearBiosCalls();
  // Pixel (0, 0) right after the mode set is in the bank already shown.
  display::WritePixel565(t.state.Screen(), OffsetOf(0, 0), 0x1234);
  display::WritePixel565(t.state.Screen(), OffsetOf(127, 51), 0xABCD);
  EXPECT_EQ(t.pc.BiosCallCount(kWindowCall), 0);
  EXPECT_EQ(OffsetOf(127, 51), 65534u);
  display::WritePixel565(t.state.Screen(), OffsetOf(128, 51), 0x5678);
  EXPECT_EQ(t.pc.BiosCallCount(kWindowCall), 1);
  EXPECT_EQ(t.state.vesa.CurrentBank, 1);
  EXPECT_EQ(t.pc.WindowPosition(), 1);
  const auto memory = t.pc.VideoMemory();
  EXPECT_EQ(memory[65534], 0xCD);
  EXPECT_EQ(memory[65535], 0xAB);
  EXPECT_EQ(memory[65536], 0x78);  // window offset 0 of bank 1
  EXPECT_EQ(memory[65537], 0x56);
  // Reading the last pixel of bank 0 moves the window back, once.
  const RayColor back = display::ReadPixel565(t.state.Screen(), 127, 51);
  EXPECT_EQ(display::PackPixel565(back), 0xABCD);
  display::ReadPixel565(t.state.Screen(), 0, 0);
  EXPECT_EQ(t.pc.BiosCallCount(kWindowCall), 2);
  const platform::RegisterBlock& last = t.pc.BiosCalls().back().in;
  EXPECT_EQ(last.bx, 0);
  EXPECT_EQ(last.dx, 0);
}

// A run of pixels goes to the same bytes, with the same window moves at the
// same places in the BIOS call log, as one WritePixel565 per pixel.
TEST(Vesa, PixelRunIsItsPixelWrites) {
  struct Case {
    std::int16_t bankBefore;  // the window before the run
    int x, y;
    std::uint32_t count;
  };
  const Case cases[] = {
      {0, 0, 0, 1},      {0, 120, 51, 8},  // the last 8 pixels of bank 0 and none after
      {0, 120, 51, 9},   {0, 127, 51, 2},  // one pixel over the edge
      {1, 100, 51, 40},                    // the window elsewhere, the run back in bank 0 and over
      {0, 0, 0, 307200},                   // the whole screen, over every bank
      {9, 0, 102, 64},   {3, 600, 204, 1000}};
  for (const Case& c : cases) {
    DisplayMachine perPixel, run;
    for (DisplayMachine* t : {&perPixel, &run}) {
      display::InitVesaDisplay(t->state.Screen());
      if (c.bankBefore != 0) display::MoveWindow(t->state.Screen(), c.bankBefore);
      t->pc.ClearBiosCalls();
    }
    constexpr std::uint16_t kValue = 0xBEEF;
    for (std::uint32_t i = 0; i < c.count; ++i) {
      display::WritePixel565(perPixel.state.Screen(), OffsetOf(c.x, c.y) + 2 * i, kValue);
    }
    display::WritePixelRun565(run.state.Screen(), OffsetOf(c.x, c.y), kValue, c.count);
    const auto where = [&] {
      return ::testing::Message() << "run at " << c.x << "," << c.y << " of " << c.count;
    };
    EXPECT_TRUE(std::ranges::equal(perPixel.pc.VideoMemory(), run.pc.VideoMemory())) << where();
    ASSERT_EQ(perPixel.pc.BiosCalls().size(), run.pc.BiosCalls().size()) << where();
    for (std::size_t i = 0; i < run.pc.BiosCalls().size(); ++i) {
      EXPECT_EQ(perPixel.pc.BiosCalls()[i].in.dx, run.pc.BiosCalls()[i].in.dx)
          << where() << " call " << i;
    }
    EXPECT_EQ(perPixel.state.vesa.CurrentBank, run.state.vesa.CurrentBank) << where();
  }
}

TEST(Vesa, LastBankIsReachable) {
  DisplayMachine t;
  display::InitVesaDisplay(t.state.Screen());
  display::WritePixel565(t.state.Screen(), OffsetOf(639, 479), 0xF81F);
  EXPECT_EQ(t.state.vesa.CurrentBank, 9);
  EXPECT_EQ(t.pc.VideoMemory()[OffsetOf(639, 479)], 0x1F);
  EXPECT_EQ(display::PackPixel565(display::ReadPixel565(t.state.Screen(), 639, 479)), 0xF81F);
}

}  // namespace
