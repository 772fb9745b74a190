// The video BIOS of the emulated PC: mode sets, the VESA functions, the bank
// window over video memory and the call counts tests rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/emulated_pc.h"
#include "platform/vga_palette.h"

namespace platform {
namespace {

// Drives the emulated video BIOS through Call, which loads the registers, raises the interrupt and
// hands back the registers as the BIOS left them. For the VESA functions 0x004F in ax means done
// and 0x014F means refused. A mode set has to come first, because A000 keeps nothing in text mode;
// in the VESA mode function 0x4F05 then picks the bank that A000 shows. Bytes written there are
// checked through FrameBuffer() in mode 0x13 and through VideoMemory() in the VESA mode. The mode
// sets made by the helpers are recorded like other calls and so count in the totals.
RegisterBlock Call(EmulatedPc& pc, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                   std::uint16_t dx = 0, bool loadSegments = false) {
  RegisterBlock regs;
  regs.ax = ax;
  regs.bx = bx;
  regs.cx = cx;
  regs.dx = dx;
  pc.Interrupt10(regs, loadSegments);
  return regs;
}

void SetVga(EmulatedPc& pc) { Call(pc, 0x0013); }
// ASSERT_EQ needs a function returning void and leaves only this helper, so after a failed mode
// set the calling test is marked failed but still runs on.
void SetVesa(EmulatedPc& pc) { ASSERT_EQ(Call(pc, 0x4F02, 0x111).ax, 0x004F); }

TEST(EmulatedVideo, StartsInTextModeWithNothingAtA000) {
  EmulatedPc pc;
  EXPECT_EQ(pc.Mode(), VideoMode::kText);
  pc.WriteA000(0, 7);
  EXPECT_EQ(pc.ReadA000(0), 0);
}

TEST(EmulatedVideo, Mode13ClearsTheFrameBufferAndReloadsThePalette) {
  EmulatedPc pc;
  SetVga(pc);
  for (int i = 0; i < 320 * 200; ++i) pc.WriteA000(static_cast<std::uint16_t>(i), 0xAB);
  // The index goes out once, then the three colour components of entry 7 follow on the data port.
  pc.Out(kDacWriteIndexPort, 7);
  for (int i = 0; i < 3; ++i) pc.Out(kDacDataPort, 1);
  // Makes sure entry 7 really changed; otherwise the palette comparison at the end would prove
  // nothing about the reload.
  ASSERT_NE(pc.Dac()[7], StandardVgaPalette()[7]);

  SetVga(pc);
  EXPECT_EQ(pc.Mode(), VideoMode::kVga13);
  for (int i = 0; i < 320 * 200; ++i) ASSERT_EQ(pc.FrameBuffer()[i], 0) << "offset " << i;
  EXPECT_EQ(pc.Dac(), StandardVgaPalette());
}

// The calls are kept from the start; with recording off they still work but
// none is kept.
TEST(EmulatedVideo, BiosCallsAreKeptOnlyWhileRecording) {
  EmulatedPc pc;
  SetVga(pc);
  EXPECT_EQ(pc.BiosCallTotal(), 1);
  pc.RecordBiosCalls(false);
  SetVesa(pc);
  EXPECT_EQ(pc.Mode(), VideoMode::kVesa111);
  EXPECT_EQ(Call(pc, 0x4F05, 0x0000, 0, 3).ax, 0x004F);
  EXPECT_EQ(pc.WindowPosition(), 3);
  // Still 1: the VESA mode set and the bank switch took effect but were not kept.
  EXPECT_EQ(pc.BiosCallTotal(), 1);
  pc.RecordBiosCalls(true);
  SetVga(pc);
  EXPECT_EQ(pc.BiosCallCount(0x0013), 2);
}

TEST(EmulatedVideo, FrameBufferIsRowMajorAndEndsAt64000) {
  EmulatedPc pc;
  SetVga(pc);
  // 320 * 199 + 319 = 63999, the bottom right pixel.
  pc.WriteA000(320 * 199 + 319, 42);
  EXPECT_EQ(pc.FrameBuffer()[63999], 42);
  EXPECT_EQ(pc.ReadA000(63999), 42);
  pc.WriteA000(64000, 9);  // past the frame buffer: dropped
  EXPECT_EQ(pc.ReadA000(64000), 0);
}

TEST(EmulatedVideo, TextModeIsSetAndShowsNoPicture) {
  EmulatedPc pc;
  SetVga(pc);
  Call(pc, 0x0003);
  EXPECT_EQ(pc.Mode(), VideoMode::kText);
  EXPECT_EQ(pc.CaptureScreen().width, 0);
  EXPECT_TRUE(pc.CaptureScreen().rgb.empty());
}

TEST(EmulatedVideo, UnknownModeLeavesTheScreenAsItWas) {
  EmulatedPc pc;
  SetVga(pc);
  pc.WriteA000(5, 3);
  // Mode 0x12 is not one the emulated BIOS sets, so both the mode and the pixel written before
  // must survive the call.
  Call(pc, 0x0012);
  EXPECT_EQ(pc.Mode(), VideoMode::kVga13);
  EXPECT_EQ(pc.ReadA000(5), 3);
}

TEST(EmulatedVesa, AnswersAccordingToWhatTheBiosOffers) {
  struct Case {
    VesaSupport support;
    bool detected;
    bool modeSet;
  };
  const Case cases[] = {{VesaSupport::kFull, true, true},
                        {VesaSupport::kNone, false, false},
                        {VesaSupport::kNoMode111, true, false}};
  for (const Case& c : cases) {
    EmulatedPc pc;
    // Starting from mode 0x13 gives a refused VESA mode set a mode to leave in place, which the
    // last check looks for.
    SetVga(pc);
    pc.SetVesaSupport(c.support);
    // The row number comes from the distance between addresses, so the loop must take each case by
    // reference, not by copy.
    const int row = static_cast<int>(&c - cases);
    EXPECT_EQ(Call(pc, 0x4F00, 0, 0, 0, true).ax == 0x004F, c.detected) << "row " << row;
    Call(pc, 0x4F01, 0, 0x111, 0, true);
    EXPECT_EQ(Call(pc, 0x4F02, 0x111).ax == 0x004F, c.modeSet) << "row " << row;
    EXPECT_EQ(pc.Mode(), c.modeSet ? VideoMode::kVesa111 : VideoMode::kVga13) << "row " << row;
  }
}

TEST(EmulatedVesa, ModeSetClearsVideoMemoryAndShowsBankZero) {
  EmulatedPc pc;
  SetVesa(pc);
  // Bank 3 puts the byte at 3 * 65536 + 10 = 196618. Leaving the window away from bank 0 lets the
  // second mode set show that it both clears memory beyond the first bank and moves the window
  // back.
  Call(pc, 0x4F05, 0, 0, 3);
  pc.WriteA000(10, 0x55);
  ASSERT_EQ(pc.VideoMemory()[3 * 65536 + 10], 0x55);

  SetVesa(pc);
  EXPECT_EQ(pc.WindowPosition(), 0);
  for (const std::uint8_t byte : pc.VideoMemory()) ASSERT_EQ(byte, 0);
  pc.WriteA000(0, 0x12);
  EXPECT_EQ(pc.VideoMemory()[0], 0x12);
}

TEST(EmulatedVesa, WindowShowsBytesFromBankTimes65536) {
  EmulatedPc pc;
  SetVesa(pc);
  // All ten banks are written before one is checked, so banks that overlapped would overwrite each
  // other. The first bytes get 1 to 10 and the last ones 100 to 109, so no two marks are equal and
  // none is the cleared value 0.
  for (std::uint16_t bank = 0; bank < 10; ++bank) {
    const RegisterBlock answer = Call(pc, 0x4F05, 0, 0, bank);
    EXPECT_EQ(answer.ax, 0x004F);
    pc.WriteA000(0, static_cast<std::uint8_t>(bank + 1));
    pc.WriteA000(65535, static_cast<std::uint8_t>(bank + 100));
  }
  for (std::uint32_t bank = 0; bank < 10; ++bank) {
    EXPECT_EQ(pc.VideoMemory()[bank * 65536], bank + 1) << "bank " << bank;
    EXPECT_EQ(pc.VideoMemory()[bank * 65536 + 65535], bank + 100) << "bank " << bank;
  }
  Call(pc, 0x4F05, 0, 0, 4);
  EXPECT_EQ(pc.ReadA000(0), 5);
  EXPECT_EQ(pc.ReadA000(65535), 104);
  // The last pixel of a 640x480 screen, offset 614398, lies in bank 9.
  Call(pc, 0x4F05, 0, 0, 9);
  // 614398 - 9 * 65536 = 24574, which fits the 16-bit offset.
  pc.WriteA000(614398 - 9 * 65536, 0xEE);
  EXPECT_EQ(pc.VideoMemory()[614398], 0xEE);
}

TEST(EmulatedVesa, WindowBeyondVideoMemoryReadsZeroAndDropsWrites) {
  EmulatedPc pc;
  SetVesa(pc);
  // Bank 0xFFFF would start at 4294901760. The scan of the whole memory shows that the write was
  // not wrapped into an existing bank.
  Call(pc, 0x4F05, 0, 0, 0xFFFF);
  pc.WriteA000(0, 1);
  EXPECT_EQ(pc.ReadA000(0), 0);
  for (const std::uint8_t byte : pc.VideoMemory()) ASSERT_EQ(byte, 0);
}

// The string store, the string move and the word read are the byte writes
// and reads in one call: the same bytes, the same window, the same bytes
// dropped at the end.
TEST(EmulatedVesa, StringStoreStringMoveAndWordReadAreTheirByteAccesses) {
  struct Case {
    bool vesa;
    std::uint16_t bank, offset;
    std::uint32_t count;
  };
  // The cases sit around the ends. Bank 9, offset 65534 fills the last two bytes of the window
  // exactly. Offset 65533 with two words needs bytes 65533 to 65536, so the last one is dropped.
  // Offset 65000 with 900 words has room for 536 of 1800 bytes. In mode 0x13, offset 63990 with 20
  // words keeps 10 of 40 bytes, as the frame buffer ends at 64000.
  const Case cases[] = {{true, 0, 0, 1},       {true, 3, 100, 640},   {true, 9, 65534, 1},
                        {true, 2, 65533, 2},   {true, 5, 65000, 900}, {true, 12, 0, 4},
                        {false, 0, 63990, 20}, {false, 0, 7, 3}};
  for (const Case& c : cases) {
    // The store of one value and the move of words that all differ, each
    // beside the byte writes it stands for.
    EmulatedPc byBytes, byRun, byWordBytes, byMove;
    // All four machines start in the same state, so a later difference can only come from the way
    // the bytes were written.
    for (EmulatedPc* pc : {&byBytes, &byRun, &byWordBytes, &byMove}) {
      if (c.vesa) {
        SetVesa(*pc);
        Call(*pc, 0x4F05, 0, 0, c.bank);
      } else {
        SetVga(*pc);
      }
    }
    constexpr std::uint16_t kValue = 0xA55A;
    std::vector<std::uint16_t> words(c.count);
    for (std::uint32_t i = 0; i < c.count; ++i) {
      // The step 0x0F0D is odd, so the words stay distinct for these counts even after the cut to
      // 16 bits; a word moved to the wrong place is noticed.
      words[i] = static_cast<std::uint16_t>(0x1234 + 0x0F0D * i);
    }
    // Writes one word as two bytes, low byte first. The position is kept in 32 bits so that it
    // runs past 65535 instead of wrapping to offset 0, and each half is tested alone: at offset
    // 65533, word 1 writes its low byte at 65535 and drops its high byte.
    const auto writeBytes = [&](EmulatedPc& pc, std::uint32_t i, std::uint16_t value) {
      const auto at = static_cast<std::uint32_t>(c.offset) + 2 * i;
      if (at <= 65535)
        pc.WriteA000(static_cast<std::uint16_t>(at), static_cast<std::uint8_t>(value));
      if (at + 1 <= 65535) {
        pc.WriteA000(static_cast<std::uint16_t>(at + 1), static_cast<std::uint8_t>(value >> 8));
      }
    };
    for (std::uint32_t i = 0; i < c.count; ++i) {
      writeBytes(byBytes, i, kValue);
      writeBytes(byWordBytes, i, words[i]);
    }
    byRun.FillA000Words(c.offset, kValue, c.count);
    byMove.WriteA000Words(c.offset, words.data(), c.count);
    const auto message = [&] {
      return ::testing::Message() << "bank " << c.bank << " offset " << c.offset;
    };
    EXPECT_TRUE(std::ranges::equal(byBytes.VideoMemory(), byRun.VideoMemory())) << message();
    EXPECT_TRUE(std::ranges::equal(byBytes.FrameBuffer(), byRun.FrameBuffer())) << message();
    EXPECT_TRUE(std::ranges::equal(byWordBytes.VideoMemory(), byMove.VideoMemory())) << message();
    EXPECT_TRUE(std::ranges::equal(byWordBytes.FrameBuffer(), byMove.FrameBuffer())) << message();
    // The word read, unlike the stores, wraps: at 65535 the cast turns the next offset into 0, so
    // the high byte is expected from the start of the window.
    const std::uint16_t reads[] = {c.offset, static_cast<std::uint16_t>(c.offset + 1), 65535};
    for (const std::uint16_t at : reads) {
      EXPECT_EQ(byRun.ReadA000Word(at),
                byRun.ReadA000(at) | byRun.ReadA000(static_cast<std::uint16_t>(at + 1)) << 8)
          << message() << " read at " << at;
    }
  }
}

TEST(EmulatedVesa, WindowPositionCanBeReadBackAndOnlyWindowAExists) {
  EmulatedPc pc;
  SetVesa(pc);
  Call(pc, 0x4F05, 0x0000, 0, 6);
  // dx goes in as 0, so the 6 that comes back can only be the bank set before.
  EXPECT_EQ(Call(pc, 0x4F05, 0x0100).dx, 6);
  EXPECT_EQ(Call(pc, 0x4F05, 0x0001, 0, 2).ax, 0x014F);  // window B
  EXPECT_EQ(pc.WindowPosition(), 6);
}

TEST(EmulatedVesa, LinearFrameBufferIsNotOffered) {
  EmulatedPc pc;
  SetVga(pc);
  // 0x4111 is mode 0x111 with bit 14 set, the VESA request for a linear frame buffer.
  EXPECT_EQ(Call(pc, 0x4F02, 0x4111).ax, 0x014F);
  EXPECT_EQ(pc.Mode(), VideoMode::kVga13);
}

TEST(EmulatedVesa, BackToMode13AfterTheHighColourMode) {
  EmulatedPc pc;
  SetVga(pc);
  SetVesa(pc);
  pc.WriteA000(0, 9);
  SetVga(pc);
  EXPECT_EQ(pc.Mode(), VideoMode::kVga13);
  EXPECT_EQ(pc.ReadA000(0), 0);
  EXPECT_EQ(pc.Dac(), StandardVgaPalette());
}

TEST(EmulatedVideo, CountsBiosCallsPerFunction) {
  EmulatedPc pc;
  SetVga(pc);
  SetVesa(pc);
  Call(pc, 0x4F05, 0, 0, 1);
  Call(pc, 0x4F05, 0, 0, 2);
  EXPECT_EQ(pc.BiosCallCount(0x0013), 1);
  EXPECT_EQ(pc.BiosCallCount(0x4F02), 1);
  EXPECT_EQ(pc.BiosCallCount(0x4F05), 2);
  EXPECT_EQ(pc.BiosCallTotal(), 4);
  ASSERT_EQ(pc.BiosCalls().size(), 4u);
  // The calls are kept in order with the registers as they went in, so index 3 is the second bank
  // switch and its dx is 2.
  EXPECT_EQ(pc.BiosCalls()[3].in.dx, 2);
  pc.ClearBiosCalls();
  EXPECT_EQ(pc.BiosCallTotal(), 0);
}

TEST(EmulatedVideo, RecordsWhetherSegmentsWereLoaded) {
  EmulatedPc pc;
  Call(pc, 0x4F00, 0, 0, 0, true);
  Call(pc, 0x4F02, 0x111, 0, 0, false);
  EXPECT_TRUE(pc.BiosCalls()[0].loadSegments);
  EXPECT_FALSE(pc.BiosCalls()[1].loadSegments);
}

}  // namespace
}  // namespace platform
