// Start-up and the two run modes on the emulated PC: the order of the steps as
// the machine sees it, the end through text mode, and the fatal ends.
#include "program/startup.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include "common/test_machine.h"
#include "platform/vga_palette.h"
#include "scene/bsv_format.h"

namespace program {
namespace {

// A front end for tests: each wait for input runs the next action.
class ScriptedHost final : public platform::Host {
 public:
  void Pump() override {}
  void Idle() override {
    // The check stands before the index, so a wait past the end of the script fails the test and
    // returns without reading outside actions.
    ASSERT_LT(next_, actions.size()) << "the program waited once more than expected";
    // next_ moves on before the action's body runs, so an action that led back into Idle would get
    // the one after it, not itself again.
    actions[next_++]();
  }
  std::vector<std::function<void()>> actions;
  // Also the number of waits served so far; a test can read it after the run to tell how often the
  // program stopped for input.
  std::size_t next_ = 0;
};

// A .bsv image of `length` data bytes, every value `value`.
void WriteImage(const test_support::TestMachine& machine, std::string_view name,
                std::uint16_t length, std::int16_t value) {
  // The length counts bytes and each value takes two, so a length of 512 writes 256 values.
  machine.WriteBsv(name, length, std::vector<std::int16_t>(length / 2, value));
}

class StartupTest : public ::testing::Test {
 protected:
  // Both images must be there before RunProgram, as start-up ends with status 1 when one is
  // missing. The fills differ, 3 and 7, so a check can tell which image reached which table.
  StartupTest() {
    WriteImage(m, "rtmouse.bsv", scene::bsv::kCursorLength, 3);
    WriteImage(m, "raybump.bsv", scene::bsv::kBumpMapLength, 7);
    m.pc.SetHost(&host);
  }
  // host is declared after m and so destroyed before it; taking it off the PC here keeps m.pc from
  // holding a pointer to a host that is gone.
  ~StartupTest() override { m.pc.SetHost(nullptr); }

  // The AX register as it was on entry to each BIOS call, in call order. For a mode set the high
  // byte is 0 and the low byte is the mode.
  std::vector<std::uint16_t> BiosFunctions() const {
    std::vector<std::uint16_t> calls;
    for (const auto& call : m.pc.BiosCalls()) calls.push_back(call.in.ax);
    return calls;
  }

  test_support::TestMachine m;
  ScriptedHost host;
};

TEST_F(StartupTest, EditorModeStartsOnAPreparedMachineAndEndsInTextMode) {
  host.actions.push_back([&] {
    // The first wait is the editor's: everything before it has run.
    EXPECT_EQ(m.pc.Mode(), platform::VideoMode::kVga13);
    const platform::DacTable& dac = m.pc.Dac();
    // Entry 191 is the last one compared with the standard palette. Above it two grey ramps of 32
    // entries are checked at their ends: 192 to 223 goes from 1 to 32, 224 to 255 from 32 to 63,
    // so level 32 comes twice.
    EXPECT_EQ(dac[191], platform::StandardVgaPalette()[191]);
    EXPECT_EQ(dac[192], (platform::DacColor{1, 1, 1}));
    EXPECT_EQ(dac[223], (platform::DacColor{32, 32, 32}));
    EXPECT_EQ(dac[224], (platform::DacColor{32, 32, 32}));
    EXPECT_EQ(dac[255], (platform::DacColor{63, 63, 63}));
    EXPECT_EQ(m.state.tables.cosTable[0], 1.0f);
    EXPECT_NE(m.state.tables.Glyph('A', 3, 0), 0);
    EXPECT_EQ(m.state.cursorImage[0], 3);
    EXPECT_EQ(m.state.cursorImage[255], 3);
    EXPECT_EQ(m.state.bumpMap[4095], 7);
    EXPECT_EQ(m.state.previewSaveBuffer.size(), 8265u * 2u);
    EXPECT_EQ(m.state.screen.ScreenMaxX, 319);
    EXPECT_EQ(m.state.screen.ScreenMaxY, 199);
    EXPECT_EQ(m.state.sceneText.Line(0), std::string(80, ' '));
    m.pc.PushKey(27);  // Esc leaves the editor
  });
  EXPECT_EQ(RunProgram(m.state), 0);
  EXPECT_EQ(host.next_, 1u);
  EXPECT_EQ(m.pc.Mode(), platform::VideoMode::kText);
  const std::vector<std::uint16_t> calls = BiosFunctions();
  // Just two calls: mode 13h set at the start and text mode 03h at the end. A further mode set in
  // between would fail here.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls.front(), 0x0013);
  EXPECT_EQ(calls.back(), 0x0003);
}

TEST_F(StartupTest, TheCommandTailSceneIsLoadedInTheEditor) {
  m.WriteFile("ball.scn", "sphere\r\nposition 0 0 20\r\nend\r\n");
  // The blanks in front must not become part of the name.
  m.state.commandTail = "  ball.scn";
  host.actions.push_back([&] {
    // Six letters and a blank: the carriage return of the file's line must not show up in the
    // text.
    EXPECT_EQ(m.state.sceneText.Line(0).substr(0, 7), "sphere ");
    EXPECT_EQ(m.state.sceneFileName, "BALL.SCN");
    m.pc.PushKey(27);
  });
  EXPECT_EQ(RunProgram(m.state), 0);
}

TEST_F(StartupTest, BatchModeRendersInHighColourWaitsForAKeyAndEnds) {
  m.WriteFile("ball.scn",
              "sphere\r\nposition 0 0 20\r\nradius 5\r\ncolor 31 63 31\r\nend\r\n"
              "light\r\nposition 0 10 0\r\ncolor 31 63 31\r\nend\r\n");
  // The word after the scene's name picks the batch render instead of the editor.
  m.state.commandTail = "ball.scn nogui";
  host.actions.push_back([&] {
    // The wait after the last pass: the picture is on the high-colour screen.
    EXPECT_EQ(m.pc.Mode(), platform::VideoMode::kVesa111);
    EXPECT_EQ(m.state.scene.counts.sphereCount, 1);
    const platform::ScreenImage image = m.pc.CaptureScreen();
    ASSERT_EQ(image.width, 640);
    // Three bytes a pixel, rows from the top: row 240, column 320 starts at byte (153600 + 320) *
    // 3 = 461760. The offset holds only for rows of 640 pixels, hence the width check before it.
    const std::uint8_t* centre = &image.rgb[(240 * 640 + 320) * 3];
    EXPECT_GT(centre[0] + centre[1] + centre[2], 0) << "the sphere is lit in the middle";
    const std::uint8_t* corner = &image.rgb[0];
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0) << "nothing is hit in the corner";
    m.pc.PushKey(' ');
  });
  EXPECT_EQ(RunProgram(m.state), 0);
  EXPECT_EQ(m.pc.Mode(), platform::VideoMode::kText);
  const std::vector<std::uint16_t> calls = BiosFunctions();
  // Four calls at the head and two at the end are looked at; the check keeps both ranges inside
  // the list and apart, and leaves open how many calls lie between.
  ASSERT_GE(calls.size(), 6u);
  const std::vector<std::uint16_t> head(calls.begin(), calls.begin() + 4);
  // Mode 13h first, then the VESA calls in their order: controller information, mode information,
  // mode set.
  EXPECT_EQ(head, (std::vector<std::uint16_t>{0x0013, 0x4F00, 0x4F01, 0x4F02}));
  EXPECT_EQ(calls[calls.size() - 2], 0x0013);
  EXPECT_EQ(calls.back(), 0x0003);
}

TEST_F(StartupTest, BatchModeWithoutVesaEndsWithItsMessage) {
  struct Case {
    platform::VesaSupport support;
    const char* message;
  };
  const Case cases[] = {{platform::VesaSupport::kNone, "Error:  Cannot detect VESA."},
                        {platform::VesaSupport::kNoMode111, "Error:  Screen mode not available."}};
  for (const Case& c : cases) {
    // A new machine for each case, so that the single printed line counted below belongs to this
    // case alone.
    test_support::TestMachine machine;
    WriteImage(machine, "rtmouse.bsv", scene::bsv::kCursorLength, 3);
    WriteImage(machine, "raybump.bsv", scene::bsv::kBumpMapLength, 7);
    machine.pc.SetVesaSupport(c.support);
    machine.state.commandTail = "nogui";
    EXPECT_NE(RunProgram(machine.state), 0) << c.message;
    ASSERT_EQ(machine.pc.PrintedLines().size(), 1u) << c.message;
    EXPECT_EQ(machine.pc.PrintedLines()[0], c.message);
    EXPECT_NE(machine.pc.Mode(), platform::VideoMode::kText) << "no text mode on this end";
  }
}

TEST_F(StartupTest, AMissingFixedImageEndsStartUpWithStatus1) {
  for (const char* missing : {"rtmouse.bsv", "raybump.bsv"}) {
    test_support::TestMachine machine(m.Dir() / "no-data");  // no data folder to fall back on
    // For raybump.bsv the cursor image has to be present, or start-up would stop at that one
    // first. For rtmouse.bsv both are absent, and the message must still name rtmouse.bsv.
    if (std::string(missing) != "rtmouse.bsv") WriteImage(machine, "rtmouse.bsv", 512, 0);
    // Only one capture of stderr can be open at a time; GetCapturedStderr below closes it before
    // the next round opens another.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram(machine.state), 1) << missing;
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find(std::string("File not found: ") + missing),
        std::string::npos)
        << missing;
  }
}

}  // namespace
}  // namespace program
