// The command line as a user meets it: --check and the scene warnings of the
// other runs, --camera, --export against the batch render's picture, bad
// option values, and the progress line only on a terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/png_image.h"
#include "common/run_process.h"
#include "common/sanitizer.h"
#include "common/test_machine.h"

namespace {

namespace fs = std::filesystem;
using test_support::ProcessResult;

// stdout and stderr apart: the warnings and the progress line go to stderr.
ProcessResult Retroray(const std::vector<std::string>& args, const fs::path& dir) {
  test_support::ProcessOptions options;
  options.mergeErrors = false;
  return test_support::RunProcess(RETRORAY_EXECUTABLE, args, dir, options);
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

const fs::path kScenes = fs::path(RETRORAY_SOURCE_DIR) / "scenes";

// A lit ball with a misspelt keyword on line 3.
const std::string kTypoScene =
    Lines({"a ball", "sphere", "positon 0 0 20", "position 0 0 20", "radius 5", "color 31 20 10",
           "end", "light", "position -10 10 0", "color 31 63 31", "end"});
constexpr const char* kTypoWarning =
    "ball.scn:3: warning: unknown property \"positon\" in a sphere block, line ignored (did you "
    "mean "
    "\"position\"?)\n";

TEST(CheckOption, StatusAndWarningsPerFile) {
  test_support::TestMachine m;
  m.WriteFile("ball.scn", kTypoScene);
  const std::string lit =
      Lines({"sphere", "position 0 0 20", "radius 5", "end", "light", "color 32 64 32", "end"});
  m.WriteFile("clean.scn", lit);
  m.WriteFile("verylongname.scn", lit);
  m.WriteFile("empty.scn", "");
  // 312 lines, the light past line 256, then blank lines that lose nothing.
  std::vector<std::string> longFile(300, "");
  longFile[0] = "sphere";
  longFile[1] = "radius 5";
  longFile[2] = "position 0 0 20";
  longFile[3] = "end";
  longFile.insert(longFile.end(), {"light", "position 0 9 0", "color 32 64 32", "end"});
  longFile.resize(312);
  m.WriteFile("long.scn", Lines(longFile));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string errors;
  };
  const Case cases[] = {
      {{"--check", "clean.scn"}, 0, ""},
      {{"--check", "ball.scn"}, 1, kTypoWarning},
      {{"--check", "--quiet", "ball.scn"}, 1, ""},
      {{"--check", "missing.scn"}, 2, "retroray: missing.scn: no such file\n"},
      {{"--check", "ball.scn", "missing.scn", "clean.scn"},
       2,
       std::string(kTypoWarning) + "retroray: missing.scn: no such file\n"},
      {{"--check", "verylongname.scn"},
       1,
       "verylongname.scn: warning: \"verylongname.scn\" is not a DOS name: it is longer than 12 "
       "characters (at most 8, a point and 3 more); rename the file, e.g. to verylong.scn\n"},
      {{"--check", "empty.scn"}, 1, "empty.scn: warning: the file is empty: nothing is loaded\n"},
      {{"--check", "long.scn"},
       1,
       // The light past them is lost with them.
       "long.scn: warning: the scene has no light: there is no ambient light, so the picture is "
       "black\nlong.scn:257: warning: lines past 256 are not read: lines 257 to 304 are lost\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult run = Retroray(c.args, m.Dir());
    EXPECT_EQ(run.status, c.status) << c.args.back();
    EXPECT_EQ(run.errors, c.errors) << c.args.back();
    EXPECT_EQ(run.output, "") << c.args.back();
  }
}

TEST(CheckOption, TexturesAreLookedForBesideTheSceneOrInTheDirOption) {
  test_support::TestMachine m;
  fs::create_directory(m.Dir() / "sub");
  fs::create_directory(m.Dir() / "other");
  m.WriteFile("sub/t.scn", Lines({"sphere", "texture mytex", "radius 2", "position 0 0 9", "end",
                                  "box", "texture marble", "p1 1 1 9", "p2 2 2 10", "end", "light",
                                  "color 9 9 9", "end"}));
  m.WriteBsv("sub/mytex.bsv", 24576, {});
  // mytex beside the scene, marble in the data folder.
  EXPECT_EQ(Retroray({"--check", "sub/t.scn"}, m.Dir()).status, 0);
  const ProcessResult elsewhere = Retroray({"--check", "--dir", "other", "sub/t.scn"}, m.Dir());
  EXPECT_EQ(elsewhere.status, 1);
  EXPECT_EQ(
      elsewhere.errors,
      "sub/t.scn:2: warning: texture \"mytex\" not found (the file mytex.bsv): a render stops "
      "with \"File not found\"\n");
}

// The README's example of --check: the scene it writes, the command it runs
// and the warnings it shows are what the program prints.
TEST(CheckOption, TheReadmeExampleIsWhatItSays) {
  std::ifstream readme(fs::path(RETRORAY_SOURCE_DIR) / "README.md");
  std::vector<std::string> block;  // the lines of the example, unindented
  for (std::string line; std::getline(readme, line);) {
    if (line == "    $ cat > ball.scn <<'EOF'")
      block.push_back(line.substr(4));
    else if (!block.empty() && line.rfind("    ", 0) == 0)
      block.push_back(line.substr(4));
    else if (!block.empty())
      break;
  }
  const auto eof = std::find(block.begin(), block.end(), "EOF");
  ASSERT_NE(eof, block.end()) << "no example of --check in the README";
  ASSERT_LT(eof + 1, block.end());
  ASSERT_EQ(*(eof + 1), "$ build/retroray --check scenes/glass.scn ball.scn");
  std::string scene, warnings;
  for (auto it = block.begin() + 1; it != eof; ++it) scene += *it + "\n";
  for (auto it = eof + 2; it != block.end(); ++it) warnings += *it + "\n";
  test_support::TestMachine m;
  m.WriteFile("ball.scn", scene);
  fs::create_directory(m.Dir() / "scenes");
  fs::copy_file(kScenes / "glass.scn", m.Dir() / "scenes" / "glass.scn");
  const ProcessResult run = Retroray({"--check", "scenes/glass.scn", "ball.scn"}, m.Dir());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, warnings);
  EXPECT_GE(Occurrences(warnings, "\n"), 3u);
}

TEST(CheckOption, EveryShippedSceneIsClean) {
  std::vector<std::string> args = {"--check"};
  for (const auto& entry : fs::directory_iterator(kScenes)) {
    if (entry.path().extension() == ".scn") args.push_back(entry.path().string());
  }
  ASSERT_GT(args.size(), 5u);
  test_support::TestMachine m;
  const ProcessResult run = Retroray(args, m.Dir());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
}

TEST(SceneWarnings, TheBatchRenderSaysThemOnce) {
  test_support::TestMachine m;
  m.WriteFile("ball.scn", kTypoScene);
  const ProcessResult run =
      Retroray({"--headless", "--screenshot", "out.png", "ball.scn", "nogui"}, m.Dir());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, kTypoWarning);
  const ProcessResult quiet =
      Retroray({"--headless", "--quiet", "--screenshot", "out.png", "ball.scn", "nogui"}, m.Dir());
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.errors, "");
}

TEST(SceneWarnings, AStartSceneThatIsNotLoadedIsSaid) {
  test_support::TestMachine m;
  // A long name that finds no file: the program's own empty scene.
  const ProcessResult longName =
      Retroray({"--headless", "--screenshot", "out.png", "averylongname.scn", "nogui"}, m.Dir());
  EXPECT_EQ(longName.status, 0);
  EXPECT_EQ(
      longName.errors,
      "averylongname.scn: warning: a scene file name longer than 12 characters is not loaded: "
      "the scene is empty\n");
  // Shown as typed, not as start-up upper-cases it.
  const ProcessResult missing =
      Retroray({"--headless", "--screenshot", "out.png", "gone.scn", "nogui"}, m.Dir());
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.errors, "gone.scn: warning: scene file not found: the scene is empty\n");
}

TEST(SceneWarnings, EditorPreviewsAndRendersSayEachDistinctTextOnce) {
  test_support::TestMachine m;
  m.WriteFile("ball.scn", kTypoScene);
  m.WriteFile("run.txt",
              "click 200 190\nkey Enter\n"  // preview, close it
              "click 20 190\nkey Enter\n"   // render, leave it
              "click 200 190\nkey Enter\n"  // the same text again
              "type z\n"                    // "z ball": another text, the same fault
              "click 200 190\nkey Enter\nkey Esc\n");
  const ProcessResult run = Retroray({"--headless", "--script", "run.txt", "ball.scn"}, m.Dir());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, std::string(kTypoWarning) + kTypoWarning);
}

// The batch picture with the camera of --camera.
const std::vector<std::string> kCamera = {"3", "2", "-5", "10", "250"};

TEST(CameraOption, TheSamePictureAsTheValuesTypedIntoTheEditor) {
  test_support::TestMachine m;
  m.WriteFile("ball.scn", kTypoScene);
  std::vector<std::string> batch = {"--headless", "--screenshot", "batch.png", "--camera"};
  batch.insert(batch.end(), kCamera.begin(), kCamera.end());
  batch.insert(batch.end(), {"ball.scn", "nogui"});
  ASSERT_EQ(Retroray(batch, m.Dir()).status, 0);

  std::string typed;
  for (std::size_t i = 0; i < kCamera.size(); ++i) {
    typed += "click 20 " + std::to_string(10 + 8 * i) + "\ntype " + kCamera[i] + "\nkey Enter\n";
  }
  m.WriteFile("typed.txt", typed +
                               "mouse 0 194\nscreenshot panel-typed.png\nclick 20 190\n"
                               "screenshot render.png\nkey Enter\nkey Esc\n");
  ASSERT_EQ(Retroray({"--headless", "--script", "typed.txt", "ball.scn"}, m.Dir()).status, 0);
  const auto a = test_support::ReadPng(m.Dir() / "batch.png");
  const auto b = test_support::ReadPng(m.Dir() / "render.png");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->rgb == b->rgb);
  // Not the picture from the origin.
  ASSERT_EQ(
      Retroray({"--headless", "--screenshot", "origin.png", "ball.scn", "nogui"}, m.Dir()).status,
      0);
  EXPECT_FALSE(test_support::ReadPng(m.Dir() / "origin.png")->rgb == a->rgb);

  // The editor's camera panel starts with the values.
  m.WriteFile("shown.txt", "mouse 0 194\nscreenshot panel-given.png\nkey Esc\n");
  std::vector<std::string> editor = {"--headless", "--script", "shown.txt", "--camera"};
  editor.insert(editor.end(), kCamera.begin(), kCamera.end());
  editor.push_back("ball.scn");
  ASSERT_EQ(Retroray(editor, m.Dir()).status, 0);
  const auto typedPanel = test_support::ReadPng(m.Dir() / "panel-typed.png");
  const auto givenPanel = test_support::ReadPng(m.Dir() / "panel-given.png");
  ASSERT_TRUE(typedPanel && givenPanel);
  EXPECT_TRUE(typedPanel->rgb == givenPanel->rgb);
}

TEST(ExportOption, At640x480WithOneSampleItIsTheBatchPicture) {
  struct Case {
    const char* scene;
    std::vector<std::string> camera;
  };
  const Case cases[] = {{"showcase.scn", {}},
                        {"glass.scn", {}},
                        {"textures.scn", {}},
                        {"shapes.scn", {}},
                        {"room.scn", {"--camera", "1.5", "2", "-3", "6", "-10"}}};
  test_support::TestMachine m;
  for (const Case& c : cases) {
    std::vector<std::string> batch = {"--headless", "--dir", kScenes.string(), "--screenshot",
                                      "batch.png"};
    std::vector<std::string> exported = {"--dir", kScenes.string(), "--export", "export.png"};
    for (auto* args : {&batch, &exported})
      args->insert(args->end(), c.camera.begin(), c.camera.end());
    batch.insert(batch.end(), {c.scene, "nogui"});
    exported.push_back(c.scene);
    ASSERT_EQ(Retroray(batch, m.Dir()).status, 0) << c.scene;
    const ProcessResult run = Retroray(exported, m.Dir());
    ASSERT_EQ(run.status, 0) << c.scene << run.errors;
    const auto a = test_support::ReadPng(m.Dir() / "batch.png");
    const auto b = test_support::ReadPng(m.Dir() / "export.png");
    ASSERT_TRUE(a && b) << c.scene;
    ASSERT_EQ(b->width, 640);
    ASSERT_EQ(b->height, 480);
    EXPECT_EQ(b->colorType, 2);
    EXPECT_TRUE(a->rgb == b->rgb) << c.scene;
    // One writer for both: the screen held whole and the rows traced as they
    // are written make the same file.
    EXPECT_TRUE(m.ReadFile("batch.png") == m.ReadFile("export.png")) << c.scene;
  }
}

TEST(ExportOption, TheSameFileWithOneThreadAndMany) {
  test_support::TestMachine m;
  for (const char* threads : {"1", "3", "15"}) {
    const ProcessResult run =
        Retroray({"--threads", threads, "--dir", kScenes.string(), "--export",
                  std::string("t") + threads + ".png", "--size", "1500x700", "showcase.scn"},
                 m.Dir());
    ASSERT_EQ(run.status, 0) << threads << run.errors;
  }
  const std::string one = m.ReadFile("t1.png");
  EXPECT_FALSE(one.empty());
  EXPECT_TRUE(one == m.ReadFile("t3.png"));
  EXPECT_TRUE(one == m.ReadFile("t15.png"));
}

TEST(ExportOption, SamplesBlendAlongAnEdgeAndKeepFlatColoursExact) {
  // A white ball so brightly lit that every lit point is full white, on black.
  test_support::TestMachine m;
  m.WriteFile("white.scn", Lines({"sphere", "position 0 0 20", "radius 6", "color 31 63 31", "end",
                                  "light", "position 0 0 0", "color 32767 32767 32767", "end"}));
  ASSERT_EQ(Retroray({"--export", "one.png", "--size", "320x240", "white.scn"}, m.Dir()).status, 0);
  ASSERT_EQ(Retroray({"--export", "four.png", "--size", "320x240", "--samples", "2", "white.scn"},
                     m.Dir())
                .status,
            0);
  const auto one = test_support::ReadPng(m.Dir() / "one.png");
  const auto four = test_support::ReadPng(m.Dir() / "four.png");
  ASSERT_TRUE(one && four);
  ASSERT_EQ(four->width, 320);
  ASSERT_EQ(four->height, 240);
  int blended = 0, flat = 0;
  for (int y = 2; y < 238; ++y) {
    for (int x = 2; x < 318; ++x) {
      const std::uint8_t level = one->At(x, y)[0];
      ASSERT_TRUE(level == 0 || level == 255) << x << "," << y;
      // Away from the edge (the 5x5 pixels around all alike) both colours stay exact.
      bool alike = true;
      for (int dy = -2; dy <= 2 && alike; ++dy)
        for (int dx = -2; dx <= 2 && alike; ++dx) alike = one->At(x + dx, y + dy)[0] == level;
      const std::uint8_t* p = four->At(x, y);
      if (alike) {
        ++flat;
        ASSERT_EQ(p[0], level) << x << "," << y;
        ASSERT_EQ(p[1], level) << x << "," << y;
        ASSERT_EQ(p[2], level) << x << "," << y;
      } else if (p[0] != 0 && p[0] != 255) {
        // Along it, the mean of 1, 2 or 3 white rays out of 4.
        ++blended;
        EXPECT_TRUE(p[0] == 64 || p[0] == 128 || p[0] == 191) << x << "," << y << ": " << int{p[0]};
        EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
      }
    }
  }
  EXPECT_GT(flat, 60000);
  EXPECT_GT(blended, 100) << "the edge is smoothed";
}

// The README's anti-aliased picture is what the program exports now.
TEST(ExportOption, TheReadmePictureIsCurrent) {
  test_support::TestMachine m;
  const ProcessResult run = Retroray({"--dir", kScenes.string(), "--export", "now.png", "--size",
                                      "1280x960", "--samples", "4", "showcase.scn"},
                                     m.Dir());
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto now = test_support::ReadPng(m.Dir() / "now.png");
  const auto committed =
      test_support::ReadPng(fs::path(RETRORAY_SOURCE_DIR) / "docs" / "showcase-export.png");
  ASSERT_TRUE(now && committed);
  EXPECT_TRUE(now->rgb == committed->rgb) << "export it anew: build/retroray --dir scenes --export "
                                             "docs/showcase-export.png --size 1280x960 "
                                             "--samples 4 showcase.scn";
}

// A grey wall lit from close by at a slant: a smooth gradient that the
// screen's 32 levels cut into bands. No channel passes its maximum.
TEST(ExportOption, DeeperPicturesKeepTheGradientTheScreenBands) {
  test_support::TestMachine m;
  m.WriteFile("wall.scn", Lines({"plane", "normal 0 0 -1", "d -40", "color 31 63 31", "end",
                                 "light", "position -30 10 32", "color 32 64 32", "end"}));
  for (const char* depth : {"16", "24", "48"}) {
    const ProcessResult run = Retroray({"--export", std::string("d") + depth + ".png", "--size",
                                        "320x240", "--depth", depth, "wall.scn"},
                                       m.Dir());
    ASSERT_EQ(run.status, 0) << depth << run.errors;
  }
  const auto screen = test_support::ReadPng(m.Dir() / "d16.png");
  const auto smooth = test_support::ReadPng(m.Dir() / "d24.png");
  const auto deep = test_support::ReadPng16(m.Dir() / "d48.png");
  ASSERT_TRUE(screen && smooth && deep);
  EXPECT_EQ(smooth->bitDepth, 8);
  ASSERT_EQ(deep->width, 320);
  ASSERT_EQ(deep->height, 240);
  // The distinct levels of red: at most 32 on the screen.
  std::set<int> screenLevels, smoothLevels;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t* a = screen->At(x, y);
      const std::uint8_t* b = smooth->At(x, y);
      screenLevels.insert(a[0]);
      smoothLevels.insert(b[0]);
      // Within one step of 5:6:5 of the screen's colour: 255/31 and 255/63.
      ASSERT_LE(std::abs(a[0] - b[0]), 8) << x << "," << y;
      ASSERT_LE(std::abs(a[1] - b[1]), 4) << x << "," << y;
      ASSERT_LE(std::abs(a[2] - b[2]), 8) << x << "," << y;
      // 48 bits are the same colour with 257 times the levels.
      for (int k = 0; k < 3; ++k) {
        const int wide = deep->rgb[(static_cast<std::size_t>(y) * 320 + x) * 3 + k];
        ASSERT_LE(std::abs(wide - 257 * b[k]), 129) << x << "," << y << " channel " << k;
      }
    }
  }
  EXPECT_GT(screenLevels.size(), 10u);
  EXPECT_GT(smoothLevels.size(), 4 * screenLevels.size()) << screenLevels.size();
}

TEST(ExportOption, FailuresLeaveNoPicture) {
  test_support::TestMachine m;
  m.WriteFile("tex.scn", Lines({"sphere", "radius 5", "texture nosuch", "end"}));
  const ProcessResult missing = Retroray({"--quiet", "--export", "tex.png", "tex.scn"}, m.Dir());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.errors.rfind("File not found: nosuch.bsv\nretroray: looked in: ", 0), 0u)
      << missing.errors;
  EXPECT_FALSE(m.FileExists("tex.png"));

  m.WriteFile("ball.scn", kTypoScene);
  const ProcessResult unwritable =
      Retroray({"--export", "no/such/dir/out.png", "ball.scn"}, m.Dir());
  EXPECT_EQ(unwritable.status, 2);
  EXPECT_EQ(Occurrences(unwritable.errors, "\n"), 2u) << unwritable.errors;  // the warning and why
  EXPECT_NE(unwritable.errors.find("retroray: no/such/dir/out.png: No such file or directory"),
            std::string::npos)
      << unwritable.errors;

  const ProcessResult noScene = Retroray({"--export", "out.png"}, m.Dir());
  EXPECT_EQ(noScene.status, 2);
  EXPECT_EQ(noScene.errors, "retroray: --export needs a scene file\n");
  EXPECT_FALSE(m.FileExists("out.png"));
}

TEST(BadOptionValues, OneLineAndStatus2) {
  const std::vector<std::string> cases[] = {
      {"--camera", "1", "2", "x", "0", "0", "s.scn"},
      {"--camera", "0", "0", "0", "0.5", "0", "s.scn", "nogui"},
      {"--export", "a.png", "--size", "0x0", "s.scn"},
      {"--export", "a.png", "--samples", "many", "s.scn"},
      {"--size", "100x100", "s.scn"},
      {"--check"},
      {"--threads", "-1"},
  };
  test_support::TestMachine m;
  for (const auto& args : cases) {
    const ProcessResult run = Retroray(args, m.Dir());
    EXPECT_EQ(run.status, 2) << args[0] << " " << args[1];
    EXPECT_EQ(Occurrences(run.errors, "\n"), 1u) << run.errors;
    EXPECT_EQ(run.errors.rfind("retroray: ", 0), 0u) << run.errors;
    EXPECT_FALSE(m.FileExists("a.png"));
  }
}

// The progress line's runs: an export and a headless render, each with the
// line shown from the start (RETRORAY_PROGRESS_AFTER=0), so that what the
// tests see does not hang on how fast this machine runs them.
constexpr const char* kLineAtOnce = "RETRORAY_PROGRESS_AFTER=0";
struct ProgressRun {
  std::vector<std::string> args;
  const char* what;  // the line's first word
  const char* file;  // the picture the run leaves
};
const ProgressRun kProgressRuns[] = {
    {{"--dir", kScenes.string(), "--export", "small.png", "--size", "64x48", "glass.scn"},
     "exporting",
     "small.png"},
    {{"--headless", "--dir", kScenes.string(), "--screenshot", "shot.png", "glass.scn", "nogui"},
     "rendering",
     "shot.png"},
};

TEST(ProgressLine, AbsentWhenStandardErrorIsNotATerminal) {
  for (const ProgressRun& r : kProgressRuns) {
    test_support::TestMachine m;
    test_support::ProcessOptions options;
    options.mergeErrors = false;
    options.environment = {kLineAtOnce};
    const ProcessResult run =
        test_support::RunProcess(RETRORAY_EXECUTABLE, r.args, m.Dir(), options);
    EXPECT_EQ(run.status, 0) << r.what;
    EXPECT_EQ(run.errors, "") << r.what;
    EXPECT_TRUE(m.FileExists(r.file)) << r.what;
  }
}

// A run of the program with all three standard streams a terminal and the
// progress line shown from the start: its output, its exit status (the
// shell's: 128 + N for the signal N) and the processor time it took.
struct TerminalRun {
  std::string output;
  int status = -1;
  double seconds = 0;  // user and system time of the whole run
};
// Hears each piece of output as it comes, with the program's process id.
using TerminalWatcher = std::function<void(pid_t pid, std::string_view piece)>;

TerminalRun RunOnATerminal(const std::vector<std::string>& args, const fs::path& dir,
                           const TerminalWatcher& watch = nullptr) {
  std::vector<std::string> argv = {RETRORAY_EXECUTABLE};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargs;
  for (std::string& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  // The environment made before the fork: the child only runs execve.
  std::vector<std::string> environment = {kLineAtOnce};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).rfind("RETRORAY_PROGRESS_AFTER=", 0) != 0) environment.push_back(*e);
  }
  std::vector<char*> cenv;
  for (std::string& e : environment) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const rlimit noCore{0, 0};  // SIGQUIT ends it without a core file
    setrlimit(RLIMIT_CORE, &noCore);
    execve(cargs[0], cargs.data(), cenv.data());
    _exit(127);
  }
  TerminalRun run;
  if (pid < 0) return run;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has closed the terminal
    run.output.append(buffer, static_cast<std::size_t>(n));
    if (watch) watch(pid, std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  close(master);
  int raw = 0;
  rusage usage{};
  wait4(pid, &raw, 0, &usage);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  };
  run.seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return run;
}

// The processor time a running process has taken so far.
double ProcessSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  // Past the name in parentheses: state and 11 more fields, then utime, stime.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 0; i < 11 && fields >> field; ++i) {
  }
  unsigned long long user = 0, system = 0;
  fields >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(ProgressLine, OnATerminalOneLineThatIsClearedAtTheEnd) {
  for (const ProgressRun& r : kProgressRuns) {
    test_support::TestMachine m;
    const TerminalRun run = RunOnATerminal(r.args, m.Dir());
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << r.what;
    ASSERT_NE(output.find("\r" + std::string(r.what) + " "), std::string::npos) << output;
    EXPECT_NE(output.find("% "), std::string::npos) << output;
    EXPECT_NE(output.find(" elapsed"), std::string::npos) << output;
    EXPECT_EQ(output.find('\n'), std::string::npos) << r.what << ": one line, never a new one";
    // Cleared: the last thing written is blanks over the line and a return.
    ASSERT_GE(output.size(), 2u);
    EXPECT_EQ(output.back(), '\r') << r.what;
    const std::size_t lastText = output.find_last_not_of(" \r");
    const std::size_t lastReturn = output.rfind('\r', output.size() - 2);
    EXPECT_LT(lastText, lastReturn) << r.what << ": nothing but blanks after the last redraw";

    std::vector<std::string> quiet = r.args;
    quiet.insert(quiet.begin(), "--quiet");
    const TerminalRun quietRun = RunOnATerminal(quiet, m.Dir());
    EXPECT_EQ(quietRun.output, "") << r.what;
    EXPECT_EQ(quietRun.status, 0) << r.what;
  }
}

// An animation's line covers the whole run: which frame of how many, and the
// time left of all of them; at the end, on the terminal alone, the rate.
TEST(ProgressLine, AnAnimationCountsItsFrames) {
  test_support::TestMachine m;
  // One band a frame, so the first redraw comes with the first frame done.
  const std::vector<std::string> args = {"--dir",    kScenes.string(), "--size",
                                         "160x120",  "--turntable",    "4",
                                         "--export", "f%d.png",        "glass.scn"};
  const TerminalRun run = RunOnATerminal(args, m.Dir());
  const std::string& output = run.output;
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(output.find("\rframe 1 of 4  25%  0:00 elapsed, 0:00 left"), std::string::npos)
      << output;
  const std::size_t rate = output.find("retroray: 4 frames in ");
  ASSERT_NE(rate, std::string::npos) << output;
  EXPECT_EQ(output.substr(output.size() - 2), "\r\n");
  EXPECT_NE(output.find(" frames a second\r\n", rate), std::string::npos) << output;
  EXPECT_EQ(output.find_first_not_of(" \r", output.rfind('\r', rate - 2) + 1), rate)
      << "the line cleared before the rate";
  for (int f = 0; f < 4; ++f) EXPECT_TRUE(m.FileExists("f" + std::to_string(f) + ".png")) << f;

  test_support::ProcessOptions options;
  options.mergeErrors = false;
  options.environment = {kLineAtOnce};
  const ProcessResult quiet = test_support::RunProcess(RETRORAY_EXECUTABLE, args, m.Dir(), options);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.errors, "") << "nothing when standard error is no terminal";
}

// Ended by a signal mid-export, the run leaves the terminal as it found it:
// the line blanked, no picture, and the shell told of the signal.
TEST(ProgressLine, ASignalMidExportClearsTheLine) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    test_support::TestMachine m;
    // The signal as soon as the line shows.
    std::string seen;
    const TerminalRun run = RunOnATerminal(
        {"--dir", kScenes.string(), "--export", "big.png", "--size", "8000x6000", "glass.scn"},
        m.Dir(), [&, sent = false](pid_t pid, std::string_view piece) mutable {
          seen += piece;
          if (!sent && seen.find(" elapsed") != std::string::npos) sent = kill(pid, sig) == 0;
        });
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 128 + sig);
    ASSERT_NE(output.find("\rexporting "), std::string::npos) << output;
    EXPECT_EQ(output.back(), '\r') << sig;
    const std::size_t lastText = output.find_last_not_of(" \r");
    const std::size_t lastReturn = output.rfind('\r', output.size() - 2);
    EXPECT_LT(lastText, lastReturn) << sig << ": " << output;
    EXPECT_FALSE(m.FileExists("big.png"));
  }
}

// The time left of an export whose top half is empty sky and whose bottom
// half holds mirrors, glass and four lights: the rows of the top half take
// little of the work, so a time left told from the rows done would say at
// half the rows that half the time had gone, when most of it is still to
// come. The work is measured by the processor time the program has taken
// around each line's writing, on one thread: from 20% on, the time
// left the shown share implies is within a quarter of the true one, while at
// least a fifth of the work is still to come (past that, the clock's ticks
// and the whole percentages are too coarse to tell). The shares are timed, and a
// busy machine can upset the timing of any one run (the test suite runs
// beside this test), so one of three runs must hold throughout.
TEST(ProgressLine, TheTimeLeftFollowsTheWorkNotTheRows) {
  // The sanitizer's checks cost more on some rows' code than on others', so
  // the work the rows measure is not the work the plain program does.
  if (test_support::kAddressSanitizer) GTEST_SKIP() << "the sanitizer changes what rows cost";
  test_support::TestMachine m;
  m.WriteFile("low.scn", Lines({"plane",
                                "normal 0 1 0",
                                "d -2",
                                "color 20 40 20",
                                "reflectivity 0.6",
                                "end",
                                "sphere",
                                "position -3 -1 9",
                                "radius 1.5",
                                "color 31 63 31",
                                "reflectivity 0.8",
                                "end",
                                "sphere",
                                "position 3 -1 9",
                                "radius 1.5",
                                "color 31 20 6",
                                "opacity 0.4",
                                "end",
                                "light",
                                "position 0 5 0",
                                "color 16 32 16",
                                "end",
                                "light",
                                "position 5 5 5",
                                "color 16 32 16",
                                "end",
                                "light",
                                "position -5 5 5",
                                "color 16 32 16",
                                "end",
                                "light",
                                "position 0 1 20",
                                "color 16 32 16",
                                "end"}));
  // The program's processor time is read each time the terminal gives the
  // test text, so a line was written between the reading before it and the
  // one after: on a busy machine the test may read the terminal long after
  // the program wrote to it, and only the span holds the moment.
  struct Line {
    int percent;
    double earliest, latest;  // the readings around the line's writing
  };
  // One run: its faults, none when the time left held.
  const auto faults = [&] {
    std::vector<Line> lines;
    double lastReading = 0;
    const std::regex percent("(\\d+)% ");
    const TerminalRun run = RunOnATerminal(
        {"--threads", "1", "--export", "low.png", "--size", "640x480", "--samples", "7", "low.scn"},
        m.Dir(), [&](pid_t pid, std::string_view piece) {
          const double now = ProcessSeconds(pid);
          const std::string text(piece);
          for (std::sregex_iterator it(text.begin(), text.end(), percent), end; it != end; ++it) {
            lines.push_back({std::stoi((*it)[1]), lastReading, now});
          }
          lastReading = now;
        });
    std::string found;
    // The first line, at 0%, comes as the first row is started.
    if (run.status != 0 || !m.FileExists("low.png") || lines.empty() ||
        lines.front().percent != 0) {
      return "status " + std::to_string(run.status) + ": " + run.output + "\n";
    }
    const double start = lines.front().latest, work = run.seconds - start;
    int checked = 0;
    for (const Line& line : lines) {
      const double earliest = (line.earliest - start) / work, latest = (line.latest - start) / work;
      if (line.percent < 20 || line.percent > 99 || earliest > 0.8) continue;
      // The shown percentage is cut to a whole number: its middle.
      const double share = (line.percent + 0.5) / 100;
      // With a share `done` of the work done, the time left the line implies
      // is off the true one by done / share - 1 of the whole; it holds when
      // that is within a quarter of what is left, 1 - done. The miss less
      // that allowance is convex in done, so over the span it is least at an
      // end or where the share is the work done.
      const auto holds = [share](double done) {
        return std::abs(done / share - 1) <= (1 - done) / 4;
      };
      if (!(earliest <= share && share <= latest) && !holds(earliest) && !holds(latest)) {
        found += std::to_string(line.percent) + "% shown with " +
                 std::to_string(std::lround(earliest * 100)) + "% to " +
                 std::to_string(std::lround(latest * 100)) + "% of the work done; ";
      }
      ++checked;
    }
    if (checked < 3) found += "only " + std::to_string(checked) + " lines to check: " + run.output;
    return found;
  };
  std::string seen;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string found = faults();
    if (found.empty()) return;
    seen += "run " + std::to_string(attempt + 1) + ": " + found + "\n";
  }
  ADD_FAILURE() << seen;
}

}  // namespace
