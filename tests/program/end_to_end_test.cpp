// The program as a user runs it: the executable, headless, with scripts and
// screenshots, checked through the PNG files and exit statuses it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "common/png_image.h"
#include "common/run_process.h"
#include "common/test_machine.h"
#include "platform/vga_palette.h"

namespace {

using test_support::RunProcess;
using RunResult = test_support::ProcessResult;  // output: stdout and stderr together

// The program run in `dir` without a display: these runs are headless, and a
// run without --headless must say so rather than open a window.
RunResult Retroray(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  return RunProcess(RETRORAY_EXECUTABLE, args, dir);
}

constexpr const char* kBallScene =
    "sphere\r\nposition 0 0 20\r\nradius 5\r\ncolor 31 20 10\r\nend\r\n"
    "light\r\nposition -10 10 0\r\ncolor 31 63 31\r\nend\r\n";

std::uint8_t Expand6(int c) { return static_cast<std::uint8_t>((c << 2) | (c >> 4)); }
std::uint8_t Expand5(int c) { return static_cast<std::uint8_t>((c << 3) | (c >> 2)); }

TEST(EndToEnd, EditorScreenshotIs320x200ThroughThePalette) {
  test_support::TestMachine m;
  const RunResult run = Retroray({"--headless", "--screenshot", "out.png"}, m.Dir());
  ASSERT_EQ(run.status, 0) << run.output;
  const auto image = test_support::ReadPng(m.Dir() / "out.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 320);
  EXPECT_EQ(image->height, 200);
  EXPECT_EQ(image->bitDepth, 8);
  EXPECT_EQ(image->colorType, 2);
  // Every pixel is a palette entry as the VGA shows it: the standard colours
  // or the grey ramp.
  std::set<std::array<std::uint8_t, 3>> shown;
  for (const auto& c : platform::StandardVgaPalette()) {
    shown.insert({Expand6(c.red), Expand6(c.green), Expand6(c.blue)});
  }
  for (int level = 1; level <= 63; ++level)
    shown.insert({Expand6(level), Expand6(level), Expand6(level)});
  std::set<std::array<std::uint8_t, 3>> seen;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t* p = image->At(x, y);
      const std::array<std::uint8_t, 3> rgb = {p[0], p[1], p[2]};
      ASSERT_TRUE(shown.count(rgb)) << "pixel " << x << "," << y;
      seen.insert(rgb);
    }
  }
  EXPECT_GT(seen.size(), 1u) << "the editor frame is on the screen";
}

TEST(EndToEnd, BatchRenderScreenshotIs640x480HighColour) {
  test_support::TestMachine m;
  m.WriteFile("ball.scn", kBallScene);
  const RunResult run = Retroray(
      {"--headless", "--threads", "2", "--screenshot", "out.png", "ball.scn", "nogui"}, m.Dir());
  ASSERT_EQ(run.status, 0) << run.output;
  const auto image = test_support::ReadPng(m.Dir() / "out.png");
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 640);
  ASSERT_EQ(image->height, 480);
  int lit = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const std::uint8_t* p = image->At(x, y);
      // Each channel is the exact expansion of a 5- or 6-bit value.
      ASSERT_EQ(p[0], Expand5(p[0] >> 3)) << x << "," << y;
      ASSERT_EQ(p[1], Expand6(p[1] >> 2)) << x << "," << y;
      ASSERT_EQ(p[2], Expand5(p[2] >> 3)) << x << "," << y;
      lit += p[0] != 0;
    }
  }
  EXPECT_GT(lit, 1000) << "the sphere is in the picture";
  EXPECT_EQ(image->At(0, 0)[0] + image->At(0, 0)[1] + image->At(0, 0)[2], 0);
}

TEST(EndToEnd, TheSamePictureWithOneThreadAndMany) {
  test_support::TestMachine m;
  m.WriteFile("ball.scn", kBallScene);
  ASSERT_EQ(Retroray({"--headless", "--threads", "1", "--screenshot", "a.png", "ball.scn", "nogui"},
                     m.Dir())
                .status,
            0);
  ASSERT_EQ(Retroray({"--headless", "--threads", "8", "--screenshot", "b.png", "ball.scn", "nogui"},
                     m.Dir())
                .status,
            0);
  const auto a = test_support::ReadPng(m.Dir() / "a.png");
  const auto b = test_support::ReadPng(m.Dir() / "b.png");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->rgb == b->rgb);
}

// (The end through text mode is seen on the PC itself: HeadlessHost's tests.)
TEST(EndToEnd, ScriptStepsTakeEffectAndEscEndsTheRun) {
  test_support::TestMachine m;
  m.WriteFile("moved.txt", "mouse 100 100\nscreenshot moved.png\nkey Esc\n");
  m.WriteFile("still.txt", "screenshot still.png\nkey Esc\n");
  for (const char* script : {"moved.txt", "still.txt"}) {
    const RunResult run = Retroray({"--headless", "--script", script}, m.Dir());
    EXPECT_EQ(run.status, 0) << script << ": " << run.output;
    EXPECT_EQ(run.output, "") << script;
  }
  const auto moved = test_support::ReadPng(m.Dir() / "moved.png");
  const auto still = test_support::ReadPng(m.Dir() / "still.png");
  ASSERT_TRUE(moved && still);
  EXPECT_EQ(moved->width, 320);
  // The pointer left the middle of the screen for (100, 100): its 16 x 16
  // square there is the one the unmoved pointer shows at (160, 100).
  int same = 0, changed = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      same += std::equal(moved->At(100 + x, 100 + y), moved->At(100 + x, 100 + y) + 3,
                         still->At(160 + x, 100 + y));
      changed += !std::equal(moved->At(100 + x, 100 + y), moved->At(100 + x, 100 + y) + 3,
                             still->At(100 + x, 100 + y));
    }
  }
  EXPECT_EQ(same, 16 * 16);
  EXPECT_GT(changed, 10);
}

TEST(EndToEnd, AScreenshotThatNeverCameIsAFailure) {
  test_support::TestMachine m;
  m.WriteFile("quit.txt", "key Esc\n");
  const RunResult run =
      Retroray({"--headless", "--script", "quit.txt", "--screenshot", "never.png"}, m.Dir());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("no screenshot saved"), std::string::npos) << run.output;
  EXPECT_FALSE(m.FileExists("never.png"));
}

TEST(EndToEnd, TheDirOptionIsTheDosCurrentDirectory) {
  test_support::TestMachine m;
  std::filesystem::create_directory(m.Dir() / "work");
  m.WriteFile("work/BALL.SCN", kBallScene);
  const RunResult run = Retroray(
      {"--headless", "--dir", "work", "--screenshot", "out.png", "ball.scn", "nogui"}, m.Dir());
  ASSERT_EQ(run.status, 0) << run.output;
  const auto image = test_support::ReadPng(m.Dir() / "out.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 640);
}

TEST(EndToEnd, UsageErrorsEndWithStatus2AndAClearLine) {
  test_support::TestMachine m;
  m.WriteFile("bad.txt", "key Enter\nwiggle\n");
  std::filesystem::create_directory(m.Dir() / "steps");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--headless", "--script", "bad.txt"}, "retroray: bad.txt:2: unknown step \"wiggle\""},
      {{"--headless", "--script", "none.txt"}, "retroray: none.txt: cannot read the script"},
      {{"--headless", "--script", "steps"}, "retroray: steps: cannot read the script"},  // a folder
      {{"--headless", "--dir", "nowhere"}, "retroray: nowhere: not a directory"},
      {{"--frobnicate"}, "retroray: unknown option --frobnicate"},
      {{}, "retroray: no display available"},
  };
  for (const Case& c : cases) {
    const RunResult run = Retroray(c.args, m.Dir());
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.output.rfind(c.message, 0), 0u) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
}

// A display that is named but cannot be reached (a server that has gone, a
// $DISPLAY left over from an ssh session) is no display: the window library
// would otherwise fall back to drawing nowhere, and the program would wait
// for keys in a window no one sees. The script would end such a run at once,
// so without the check the run ends with 0.
TEST(EndToEnd, ADisplayThatCannotBeReachedIsNoDisplay) {
  test_support::TestMachine m;
  m.WriteFile("esc.txt", "key Esc\n");
  test_support::ProcessOptions options;
  // No X server answers on display 4711, and no Wayland one in an empty
  // runtime folder. The window library's own start keeps allocations at exit
  // that a sanitizer build's leak check would count against the program.
  options.environment = {"DISPLAY=:4711", "XDG_RUNTIME_DIR=" + m.Dir().string(),
                         "LSAN_OPTIONS=detect_leaks=0"};
  const RunResult run = RunProcess(RETRORAY_EXECUTABLE, {"--script", "esc.txt"}, m.Dir(), options);
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("retroray: no display available"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(":4711"), std::string::npos) << run.output;
}

TEST(EndToEnd, HelpAndVersion) {
  test_support::TestMachine m;
  const RunResult help = Retroray({"--help"}, m.Dir());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: retroray"), std::string::npos);
  const RunResult version = Retroray({"--version"}, m.Dir());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("retroray ", 0), 0u);
}

TEST(EndToEnd, AMissingCursorImageEndsWithStatus1AndItsName) {
  // A copy of the executable with no data folder beside it.
  test_support::TestMachine m;
  std::filesystem::create_directory(m.Dir() / "bin");
  const std::filesystem::path copy = m.Dir() / "bin" / "retroray";
  std::filesystem::copy_file(RETRORAY_EXECUTABLE, copy);
  const RunResult run = RunProcess(copy, {"--headless"}, m.Dir());
  EXPECT_EQ(run.status, 1);
  // The message as it has always been, then where the file was looked for:
  // the current directory and the data folder an installed program has.
  const auto where = [](const std::filesystem::path& p) {
    return std::filesystem::absolute(p).lexically_normal().string();
  };
  EXPECT_EQ(run.output, "File not found: rtmouse.bsv\nretroray: looked in: " + where(m.Dir()) +
                            ", " + where(m.Dir() / "share" / "retroray") + "\n");
}

}  // namespace
