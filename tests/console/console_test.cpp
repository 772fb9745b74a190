// The console services as the program calls them, on the emulated PC.
#include "console/console.h"

#include <gtest/gtest.h>

#include "common/test_machine.h"
#include "platform/program_end.h"
#include "platform/vga_palette.h"

namespace console {
namespace {

// The tests call the console services on a fresh TestMachine and check the effect from outside, in
// the PC's mode, palette and frame buffer or in the file left on disk. For the key wait, this host
// stands in for a user: it counts idle calls and pushes one key on the third, so the wait has to
// idle rather than return at once.
class IdleKey final : public platform::Host {
 public:
  explicit IdleKey(platform::EmulatedPc& pc) : pc_(pc) {}
  void Pump() override {}
  void Idle() override {
    if (++idles == 3) pc_.PushKey('k');
  }
  int idles = 0;

 private:
  platform::EmulatedPc& pc_;
};

TEST(Console, GraphicsModeGivesABlankScreenAndTheStandardPalette) {
  test_support::TestMachine m;
  SetGraphicsMode(m.state.machine);
  EXPECT_EQ(m.pc.Mode(), platform::VideoMode::kVga13);
  EXPECT_EQ(m.pc.Dac(), platform::StandardVgaPalette());
  // Offset 320 * 199 + 319 = 63999 is the last pixel, (319, 199), so both ways of reading must
  // agree at the far corner.
  WriteFrameBuffer(m.state.machine, 320 * 199 + 319, 9);
  EXPECT_EQ(ReadPixel(m.state.machine, 319, 199), 9);
  EXPECT_EQ(ReadFrameBuffer(m.state.machine, 320 * 199 + 319), 9);
  ClearScreen(m.state.machine);
  for (int i = 0; i < 320 * 200; ++i) ASSERT_EQ(m.pc.FrameBuffer()[i], 0);
  SetTextMode(m.state.machine);
  EXPECT_EQ(m.pc.Mode(), platform::VideoMode::kText);
}

TEST(Console, WaitForKeyIdlesUntilAKeyComes) {
  test_support::TestMachine m;
  IdleKey host(m.pc);
  m.pc.SetHost(&host);
  EXPECT_EQ(WaitForKey(m.state.machine), 'k');
  EXPECT_EQ(host.idles, 3);
  // `host` is destroyed before `m`, so it is detached while both exist.
  m.pc.SetHost(nullptr);
}

TEST(Console, EndProgramClosesTheFileAndEndsWithTheStatus) {
  test_support::TestMachine m;
  ASSERT_TRUE(m.files.OpenForWriting("out.txt"));
  ASSERT_TRUE(m.files.WriteLine("kept"));
  try {
    EndProgram(m.state.machine, 5);
    ADD_FAILURE() << "the program went on";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.status, 5);
  }
  // `m` is still alive here, so the line reached the disk through EndProgram and not through the
  // machine's destructor.
  EXPECT_EQ(m.ReadFile("out.txt"), "kept\r\n");
}

}  // namespace
}  // namespace console
