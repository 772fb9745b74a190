// Input scripts: parsing every step, the errors, and replaying on the PC.
#include "frontend/common/input_script.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "common/png_image.h"
#include "common/test_machine.h"
#include "frontend/headless/headless_host.h"
#include "platform/program_end.h"
#include "program/startup.h"

namespace frontend {
namespace {

using Kind = ScriptStep::Kind;

// Copies the characters without a terminating zero, so that text can be compared with the key
// bytes of a step.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Every step of a script, in order, as the player takes them.
std::vector<ScriptStep> Steps(const Script& script) {
  // NextStep carries its place in the script and the line count in at and line between calls. Both
  // start at 0 and must live outside the loop, or the first step would be returned again and
  // again. An empty result ends the script.
  std::vector<ScriptStep> steps;
  std::size_t at = 0;
  int line = 0;
  while (auto step = NextStep(script, at, line)) steps.push_back(std::move(*step));
  return steps;
}

TEST(InputScript, ParsesEveryStep) {
  const ScriptParse parse = ParseScript(
      "# a comment\n"
      "type Hello, world #1\n"
      "\n"
      "   key Enter\r\n"
      "key esc   # leave\n"
      "key PgDn\n"
      "key #\n"
      "key a\n"
      "mouse 319 199\n"
      "click 0 0 # corner\n"
      "screenshot shot.png\n");
  ASSERT_TRUE(parse.script) << parse.error;
  const std::vector<ScriptStep> steps = Steps(*parse.script);
  // Eleven lines, less one comment and one blank line. The indexes below rely on this count.
  ASSERT_EQ(steps.size(), 9u);
  EXPECT_EQ(steps[0].kind, Kind::kKeys);
  // A # in typed text is text, and after key it can be the key itself, while behind a finished key
  // or click step it starts a comment.
  EXPECT_EQ(steps[0].keys, Bytes("Hello, world #1"));
  EXPECT_EQ(steps[0].line, 2);
  // The indent and the carriage return before the line feed are dropped, or the name would not
  // match.
  EXPECT_EQ(steps[1].keys, std::vector<std::uint8_t>{13});
  EXPECT_EQ(steps[1].line, 4);
  EXPECT_EQ(steps[2].keys, std::vector<std::uint8_t>{27});
  // Keys without a character are two bytes, a 0 and then the scan code, here 81 for PgDn.
  EXPECT_EQ(steps[3].keys, (std::vector<std::uint8_t>{0, 81}));
  EXPECT_EQ(steps[4].keys, Bytes("#"));
  EXPECT_EQ(steps[5].keys, Bytes("a"));
  EXPECT_EQ(steps[6].kind, Kind::kMouse);
  EXPECT_EQ(steps[6].x, 319);
  EXPECT_EQ(steps[6].y, 199);
  EXPECT_EQ(steps[7].kind, Kind::kClick);
  EXPECT_EQ(steps[8].kind, Kind::kScreenshot);
  EXPECT_EQ(steps[8].file, "shot.png");
}

// Names match in any case, as DELETE shows, but a single character is kept as written: "A" gives a
// capital A.
TEST(InputScript, KeyNames) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;
  };
  const Case cases[] = {
      {"Enter", {13}},    {"Esc", {27}},       {"Backspace", {8}},  {"Tab", {9}},
      {"Space", {32}},    {"Up", {0, 72}},     {"Down", {0, 80}},   {"Left", {0, 75}},
      {"Right", {0, 77}}, {"Home", {0, 71}},   {"End", {0, 79}},    {"PgUp", {0, 73}},
      {"PgDn", {0, 81}},  {"Insert", {0, 82}}, {"Delete", {0, 83}}, {"DELETE", {0, 83}},
      {"A", {'A'}},       {"9", {'9'}},
  };
  for (const Case& c : cases) {
    const ScriptParse parse = ParseScript(std::string("key ") + c.name);
    ASSERT_TRUE(parse.script) << c.name << ": " << parse.error;
    EXPECT_EQ(Steps(*parse.script)[0].keys, c.keys) << c.name;
  }
}

// Just one blank separates the word type from its text. Of the three here two are left, and the
// two at the end of the line stay as well.
TEST(InputScript, TypeKeepsTheRestOfTheLineAsItStands) {
  const ScriptParse parse = ParseScript("type   two  blanks  \n");
  ASSERT_TRUE(parse.script);
  EXPECT_EQ(Steps(*parse.script)[0].keys, Bytes("  two  blanks  "));
}

TEST(InputScript, BadLinesNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"jump 1 2", "line 1: unknown step \"jump\" (type, key, mouse, click, screenshot)"},
      {"\n\nkey", "line 3: key needs one key name"},
      {"key F1",
       "line 1: unknown key \"F1\" (Enter Esc Backspace Tab Space Up Down Left Right "
       "Home End PgUp PgDn Insert Delete, or one character)"},
      {"key a b", "line 1: key needs one key name"},
      {"mouse 320 0", "line 1: mouse needs X in 0..319 and Y in 0..199"},
      {"click 0 200", "line 1: click needs X in 0..319 and Y in 0..199"},
      {"click -1 0", "line 1: click needs X in 0..319 and Y in 0..199"},
      {"mouse 1", "line 1: mouse needs X and Y"},
      {"mouse 1 2 3", "line 1: mouse needs X and Y"},
      {"mouse 1x 2", "line 1: mouse needs X in 0..319 and Y in 0..199"},
      {"type", "line 1: type needs the text to type"},
      {"type caf\xc3\xa9", "line 1: type takes printable ASCII characters only"},
      {"screenshot", "line 1: screenshot needs one file name"},
  };
  for (const Case& c : cases) {
    const ScriptParse parse = ParseScript(c.text);
    EXPECT_FALSE(parse.script) << c.text;
    EXPECT_EQ(parse.error, c.error) << c.text;
  }
}

// For a file the path and a colon stand where the parser alone says "line", as in "run.txt:2:".
TEST(InputScript, FileErrorsStartWithTheFileName) {
  test_support::TestMachine m;
  m.WriteFile("run.txt", "key Enter\nhop\n");
  const ScriptParse parse = LoadScript(m.Dir() / "run.txt");
  EXPECT_EQ(parse.error, (m.Dir() / "run.txt").string() +
                             ":2: unknown step \"hop\" (type, key, mouse, click, screenshot)");
  const ScriptParse missing = LoadScript(m.Dir() / "none.txt");
  EXPECT_FALSE(missing.script);
  EXPECT_EQ(missing.error, (m.Dir() / "none.txt").string() + ": cannot read the script");
  // A folder exists but has no text to read, so it must be reported as unreadable and not taken
  // for an empty script.
  std::filesystem::create_directory(m.Dir() / "steps");
  const ScriptParse folder = LoadScript(m.Dir() / "steps");
  EXPECT_FALSE(folder.script);
  EXPECT_EQ(folder.error, (m.Dir() / "steps").string() + ": cannot read the script");
}

// A script may come through a pipe (a shell's process substitution gives a
// FIFO): it is read to the end the writer makes.
TEST(InputScript, AScriptPipedInIsReadToItsEnd) {
  test_support::TestMachine m;
  const std::filesystem::path fifo = m.Dir() / "steps.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO waits for the other end, so writer and reader need separate threads. The
  // temporary stream closes at the end of the statement, and that gives the reader its end of
  // file.
  std::thread writer([&] { std::ofstream(fifo) << "key Enter\nclick 1 2\n"; });
  const ScriptParse parse = LoadScript(fifo);
  // Joined before any ASSERT, since one that fails returns from the test, and destroying a thread
  // still joinable ends the whole process.
  writer.join();
  ASSERT_TRUE(parse.script) << parse.error;
  EXPECT_EQ(Steps(*parse.script).size(), 2u);
}

// Neither a line nor the whole script may grow without end: a pipe that
// never stops is refused once it passes the limit, a line just within the
// limit is taken, and the line numbers in the messages stay right.
TEST(InputScript, ALineOrAScriptPastItsLimitIsRefused) {
  test_support::TestMachine m;
  // The # and the letters together are exactly kMaxScriptLineBytes, with the line feed not
  // counted.
  const std::string longComment = "#" + std::string(kMaxScriptLineBytes - 1, 'c') + "\n";
  m.WriteFile("edge.txt", "key a\n" + longComment + "key b");
  const ScriptParse edge = LoadScript(m.Dir() / "edge.txt");
  ASSERT_TRUE(edge.script) << edge.error;
  const std::vector<ScriptStep> steps = Steps(*edge.script);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1].line, 3);

  // One more # in front makes the line a single byte too long.
  m.WriteFile("long.txt", "key a\n#" + longComment);
  EXPECT_EQ(LoadScript(m.Dir() / "long.txt").error,
            (m.Dir() / "long.txt").string() + ":2: line longer than 1 MB");

  // Comment lines without end through a pipe, until the reader lets go.
  const std::filesystem::path fifo = m.Dir() / "endless.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    // Writing to a pipe whose reader has gone raises SIGPIPE, which by default kills the process.
    // Ignored, it lets write return -1, and that ends the loop below.
    signal(SIGPIPE, SIG_IGN);
    const int fd = open(fifo.c_str(), O_WRONLY);
    // The block holds whole lines of 19 bytes, 65550 in all, so the line limit is never met and
    // only the limit on the script can stop the reading.
    const std::string lines = [] {
      std::string block;
      while (block.size() < 65536) block += "# more of the same\n";
      return block;
    }();
    while (write(fd, lines.data(), lines.size()) > 0) {
    }
    close(fd);
  });
  const ScriptParse endless = LoadScript(fifo);
  // This returns only if LoadScript has closed its end of the pipe. Otherwise the writer would
  // wait for ever on a full one.
  writer.join();
  EXPECT_FALSE(endless.script);
  EXPECT_EQ(endless.error, fifo.string() + ": longer than 64 MB: not a script");
}

TEST(ScriptRunner, EachStepActsOnThePc) {
  test_support::TestMachine m;
  ScriptRunner runner(*ParseScript("type ab\nkey Up\nmouse 10 20\nclick 30 40\n").script);
  runner.Step(m.pc);
  runner.Step(m.pc);
  // One Step queues the whole text of a type line, so two steps leave four bytes: a, b and the
  // pair for Up.
  EXPECT_EQ(m.pc.KeyQueue(), (std::deque<std::uint8_t>{'a', 'b', 0, 72}));
  runner.Step(m.pc);
  EXPECT_EQ(m.pc.MouseDriverX(), 20);
  EXPECT_EQ(m.pc.MouseDriverY(), 20);
  runner.Step(m.pc);
  EXPECT_TRUE(runner.Done());
  // Function 3 of the mouse interrupt returns the buttons in bx and the position in cx and dx.
  // Across, 30 pixels read as 60.
  std::uint16_t ax = 3, bx = 0, cx = 0, dx = 0;
  m.pc.Interrupt33(ax, bx, cx, dx);
  EXPECT_EQ(bx, 1);
  EXPECT_EQ(cx, 60);
  EXPECT_EQ(dx, 40);
  // The second query finds the button up: a click is seen as pressed once and then released.
  ax = 3;
  m.pc.Interrupt33(ax, bx, cx, dx);
  EXPECT_EQ(bx, 0);
}

TEST(ScriptRunner, ScreenshotStepSavesTheScreen) {
  test_support::TestMachine m;
  m.SetGraphicsMode();
  // The first byte of video memory is the top left pixel. Colour 15 is white, and its neighbour
  // stays black.
  m.pc.WriteA000(0, 15);
  const std::string path = (m.Dir() / "s.png").string();
  ScriptRunner runner(*ParseScript("screenshot " + path).script);
  runner.Step(m.pc);
  const auto image = test_support::ReadPng(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 320);
  EXPECT_EQ(image->At(0, 0)[0], 255);
  EXPECT_EQ(image->At(1, 0)[0], 0);
}

// In text mode there is no picture to save, so the step ends the program by throwing ProgramEnd.
// Reaching the line after Step is itself the failure.
TEST(ScriptRunner, ScreenshotInTextModeEndsWithStatus2) {
  test_support::TestMachine m;
  ScriptRunner runner(*ParseScript("screenshot " + (m.Dir() / "s.png").string()).script);
  testing::internal::CaptureStderr();
  try {
    runner.Step(m.pc);
    ADD_FAILURE() << "the program went on";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.status, 2);
  }
  EXPECT_NE(testing::internal::GetCapturedStderr().find("script line 1: screenshot not saved"),
            std::string::npos);
}

// The headless host: one step per idle wait, then screenshot and end.
TEST(HeadlessHost, OneStepPerWaitThenTheEnd) {
  test_support::TestMachine m;
  m.SetGraphicsMode();
  const std::filesystem::path shot = m.Dir() / "end.png";
  HeadlessHost host(m.pc, *ParseScript("type xy\nkey Enter\n").script, shot);
  m.pc.SetHost(&host);
  EXPECT_EQ(m.pc.PollKey(), std::nullopt);  // a plain poll takes no step
  EXPECT_EQ(m.pc.PollKeyIdle(), 'x');
  EXPECT_EQ(m.pc.PollKeyIdle(), 'y');
  EXPECT_EQ(m.pc.PollKeyIdle(), 13);  // the queue ran empty: the next step
  EXPECT_FALSE(host.ScreenshotSaved());
  try {
    // No keys and no steps are left, so this wait saves the final screenshot and ends the program
    // with status 0.
    m.pc.PollKeyIdle();
    ADD_FAILURE() << "the program went on";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_TRUE(host.ScreenshotSaved());
  EXPECT_TRUE(test_support::ReadPng(shot));
  // The host is destroyed before the machine, so the PC must not keep a pointer to it.
  m.pc.SetHost(nullptr);
}

// A session as the headless front end plays it, on the PC itself: the
// script's steps, then Esc leaves the editor and the program ends through
// 80-column text mode.
TEST(HeadlessHost, AScriptedSessionQuitsThroughTextMode) {
  test_support::TestMachine m;
  const std::filesystem::path shot = m.Dir() / "mid.png";
  HeadlessHost host(
      m.pc, *ParseScript("mouse 100 100\nscreenshot " + shot.string() + "\nkey Esc\n").script,
      std::nullopt);
  m.pc.SetHost(&host);
  EXPECT_EQ(program::RunProgram(m.state), 0);
  m.pc.SetHost(nullptr);
  EXPECT_EQ(m.pc.Mode(), platform::VideoMode::kText);
  EXPECT_EQ(m.pc.MouseDriverX(), 200);  // the driver counts 2 per pixel across
  const auto image = test_support::ReadPng(shot);
  // A screenshot cannot be taken in text mode, so the picture proves that the step ran before the
  // program left graphics mode.
  ASSERT_TRUE(image) << "the screenshot step ran in the editor";
  EXPECT_EQ(image->width, 320);
}

}  // namespace
}  // namespace frontend
