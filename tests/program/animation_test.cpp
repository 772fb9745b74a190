// Animations through the real program: frames against stills, a split run
// against the whole one, the turntable, the animated WebP, a bad path, a
// failed run and the video.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/png_image.h"
#include "common/run_process.h"
#include "common/test_machine.h"
#include "common/webp_frames.h"

namespace {

namespace fs = std::filesystem;
using test_support::ProcessResult;

// The shapes' extents matter to the tests below: the turntable's centre (2.5, 0, 19.5) and the
// angles of the --look-at test are worked out from this sphere and box, so moving either one means
// working those numbers out again.
constexpr const char* kScene =
    "sphere\r\nposition 0 0 20\r\nradius 5\r\ncolor 31 20 10\r\nend\r\n"
    "box\r\np1 6 -5 14\r\np2 10 -1 18\r\ncolor 5 40 20\r\nend\r\n"
    "plane\r\nnormal 0 1 0\r\nd -5\r\ncolor 10 10 10\r\nend\r\n"
    "light\r\nposition -10 10 0\r\ncolor 31 63 31\r\nend\r\n";

// Runs the program with the test's folder as its working directory, so the scene, path and export
// names in the tests are relative to it. With the default options the error messages arrive in the
// result's output, where the tests look for them.
ProcessResult Retroray(const std::vector<std::string>& args, const fs::path& dir,
                       const test_support::ProcessOptions& options = {}) {
  return test_support::RunProcess(RETRORAY_EXECUTABLE, args, dir, options);
}

// Gives an empty vector when the file cannot be read as a PNG. Two unreadable files would
// therefore compare equal, so a test also has to establish that the pictures exist.
std::vector<std::uint8_t> Pixels(const fs::path& png) {
  const auto image = test_support::ReadPng(png);
  return image ? image->rgb : std::vector<std::uint8_t>{};
}

// The still of --export with this camera.
std::vector<std::uint8_t> Still(const test_support::TestMachine& m,
                                const std::vector<std::string>& camera) {
  // Each call writes still.png anew, which is why the pixels are returned and not the name. The
  // size has to match the 64x48 of the frames these stills are compared with.
  std::vector<std::string> args = {"--quiet",  "--size",    "64x48",
                                   "--export", "still.png", "--camera"};
  // The camera's five numbers, position and then Xang and Yang, must directly follow --camera,
  // with the scene's name after them.
  args.insert(args.end(), camera.begin(), camera.end());
  args.push_back("s.scn");
  const ProcessResult run = Retroray(args, m.Dir());
  EXPECT_EQ(run.status, 0) << run.output;
  return Pixels(m.Dir() / "still.png");
}

TEST(Animation, WholeFramesOfAPathAreTheStillsOfTheirCameras) {
  test_support::TestMachine m;
  m.WriteFile("s.scn", kScene);
  // Frame 4 lies halfway: position and angles come out whole there; frame 10
  // has a fraction of an angle.
  m.WriteFile("p.txt",
              "# start, middle, end\n0 -4 2 -6 8 250\n8 4 6 2 -8 10\n10 4.5 6 2 -8 12.5\n"
              "12 5 6.5 2 -6 14  # the last\n");
  const ProcessResult run = Retroray({"--quiet", "--threads", "3", "--size", "64x48", "--path",
                                      "p.txt", "--export", "f-%d.png", "s.scn"},
                                     m.Dir());
  ASSERT_EQ(run.status, 0) << run.output;
  // The last keyframe is at 12 and both ends count, so the path makes 13 frames, 0 to 12.
  for (int f = 0; f <= 12; ++f) EXPECT_TRUE(m.FileExists("f-" + std::to_string(f) + ".png")) << f;
  EXPECT_FALSE(m.FileExists("f-13.png"));
  EXPECT_EQ(Pixels(m.Dir() / "f-0.png"), Still(m, {"-4", "2", "-6", "8", "250"}));
  // Halfway, the position and Xang are the means of the keyframes at 0 and 8, such as (-4 + 4) / 2
  // = 0 for X. Yang takes the short way round a turn of 256 steps: from 250 to 10 is 16 steps, and
  // 250 + 8 = 258 is 2 again. A plain mean would give 130.
  EXPECT_EQ(Pixels(m.Dir() / "f-4.png"), Still(m, {"0", "4", "-2", "0", "2"}));
  EXPECT_EQ(Pixels(m.Dir() / "f-8.png"), Still(m, {"4", "6", "2", "-8", "10"}));
  EXPECT_EQ(Pixels(m.Dir() / "f-12.png"), Still(m, {"5", "6.5", "2", "-6", "14"}));
  // Frame 10's Yang is a fraction: between the stills at 12 and 13.
  const auto between = Pixels(m.Dir() / "f-10.png");
  // --camera takes whole angles only, so no still can show a Yang of 12.5. Differing from both
  // neighbours shows that the fraction was neither cut off nor rounded.
  EXPECT_NE(between, Still(m, {"4.5", "6", "2", "-8", "12"}));
  EXPECT_NE(between, Still(m, {"4.5", "6", "2", "-8", "13"}));
}

TEST(Animation, FramesTakeTheDepthOfTheExport) {
  test_support::TestMachine m;
  m.WriteFile("s.scn", kScene);
  // A lone keyframe at frame 0 gives f0.png exactly the camera that the still below gets from
  // --camera.
  m.WriteFile("p.txt", "0 1 2 -3 4 5\n");
  for (const char* depth : {"24", "48"}) {
    ASSERT_EQ(Retroray({"--quiet", "--size", "40x30", "--depth", depth, "--path", "p.txt",
                        "--export", "f%d.png", "s.scn"},
                       m.Dir())
                  .status,
              0);
    ASSERT_EQ(Retroray({"--quiet", "--size", "40x30", "--depth", depth, "--camera", "1", "2", "-3",
                        "4", "5", "--export", "still.png", "s.scn"},
                       m.Dir())
                  .status,
              0);
    const auto frame = test_support::ReadPng(m.Dir() / "f0.png");
    ASSERT_TRUE(frame);
    // The depth counts the bits of a whole pixel, three channels together: 24 is 8 a channel and
    // 48 is 16.
    EXPECT_EQ(frame->bitDepth, depth == std::string("48") ? 16 : 8);
    // The whole files are compared, not just their pixels, so a frame and a still must also be
    // encoded alike.
    EXPECT_EQ(m.ReadFile("f0.png"), m.ReadFile("still.png")) << depth;
  }
}

TEST(Animation, FramesOfASplitRunAreThoseOfTheWholeRun) {
  test_support::TestMachine m;
  m.WriteFile("s.scn", kScene);
  // Shared by the whole run and the pieces: a frame's view depends on its place in the full turn
  // of 12, so a piece still has to be told the whole turn and the same camera.
  const std::vector<std::string> common = {
      "--quiet", "--size", "48x36", "--turntable", "12", "--camera", "0", "2", "-10", "0", "0"};
  auto args = common;
  args.insert(args.end(), {"--export", "whole-%02d.png", "s.scn"});
  ASSERT_EQ(Retroray(args, m.Dir()).status, 0);
  // Pieces as a scheduler would hand them out; the last runs past the end.
  for (const char* range : {"0-4", "5", "6-9", "10-99"}) {
    // Started afresh from the shared options, or each round would add its range to those of the
    // rounds before.
    args = common;
    // A piece keeps the numbers of the whole animation: 6-9 writes part-06.png to part-09.png.
    // Together the four ranges cover frames 0 to 11 once each.
    args.insert(args.end(),
                {"--threads", "2", "--frames", range, "--export", "part-%02d.png", "s.scn"});
    const ProcessResult run = Retroray(args, m.Dir());
    ASSERT_EQ(run.status, 0) << range << ": " << run.output;
  }
  std::vector<std::vector<std::uint8_t>> frames;
  for (int f = 0; f < 12; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "%02d.png", f);
    const auto whole = Pixels(m.Dir() / ("whole-" + std::string(name)));
    // Pixels gives nothing for a missing file, and two missing files would pass the comparison
    // below, so the whole run's frame must be there first.
    ASSERT_FALSE(whole.empty()) << f;
    EXPECT_EQ(whole, Pixels(m.Dir() / ("part-" + std::string(name)))) << "frame " << f;
    frames.push_back(whole);
  }
  // Twelve frames are numbered 0 to 11. The second check shows that the range 10-99 was cut off at
  // the same end.
  EXPECT_FALSE(m.FileExists("whole-12.png"));
  EXPECT_FALSE(m.FileExists("part-12.png"));
  // Each frame of the turn shows the scene from another side.
  for (std::size_t a = 0; a < frames.size(); ++a) {
    // Starting at a + 1 compares each pair once and never a frame with itself.
    for (std::size_t b = a + 1; b < frames.size(); ++b) {
      EXPECT_NE(frames[a], frames[b]) << "frames " << a << " and " << b;
    }
  }
  // The turn is about the middle of the sphere and the box, x -5..10, y -5..5
  // and z 14..25 (the plane left out): given by hand it makes the same frame,
  // and another centre another one.
  for (const auto& [centre, same] : {std::pair{std::vector<std::string>{"2.5", "0", "19.5"}, true},
                                     std::pair{std::vector<std::string>{"0", "0", "20"}, false}}) {
    args = common;
    args.insert(args.end(), {"--frames", "3-3", "--look-at"});
    args.insert(args.end(), centre.begin(), centre.end());
    args.insert(args.end(), {"--export", "centre-%d.png", "s.scn"});
    ASSERT_EQ(Retroray(args, m.Dir()).status, 0);
    // The comparison's result is checked against the expected one, so the same line demands a
    // match for the true centre and a difference for the other. Both rounds write centre-3.png,
    // the second over the first.
    EXPECT_EQ(Pixels(m.Dir() / "centre-3.png") == frames[3], same) << centre[0] << " " << centre[2];
  }
}

TEST(Animation, LookAtTurnsAStillTowardsThePointInWholeAngles) {
  test_support::TestMachine m;
  m.WriteFile("s.scn", kScene);
  // Towards (2.5, 0, 19.5) from (0, 2, -10): Yang -3.44..., Xang 2.75...
  const ProcessResult run =
      Retroray({"--quiet", "--size", "48x36", "--camera", "0", "2", "-10", "40", "90", "--look-at",
                "2.5", "0", "19.5", "--export", "aimed.png", "s.scn"},
               m.Dir());
  ASSERT_EQ(run.status, 0) << run.output;
  // The aim replaces the angles 40 and 90 given above, and the result is rounded to the nearest
  // whole step. Sideways, atan(2.5 / 29.5) is 4.84 degrees, or 3.44 steps of a 256-step turn, so
  // Yang is -3; Xang's 2.75 becomes 3.
  ASSERT_EQ(Retroray({"--quiet", "--size", "48x36", "--camera", "0", "2", "-10", "3", "-3",
                      "--export", "still.png", "s.scn"},
                     m.Dir())
                .status,
            0);
  EXPECT_EQ(Pixels(m.Dir() / "aimed.png"), Pixels(m.Dir() / "still.png"));
}

TEST(Animation, AnAnimatedWebpHoldsEveryFrameLossless) {
  test_support::TestMachine m;
  m.WriteFile("s.scn", kScene);
  const std::vector<std::string> common = {
      "--quiet", "--size", "40x30", "--turntable", "5", "--camera", "0", "2", "-10", "0", "0"};
  auto args = common;
  args.insert(args.end(), {"--fps", "10", "--export", "turn.webp", "s.scn"});
  const ProcessResult run = Retroray(args, m.Dir());
  ASSERT_EQ(run.status, 0) << run.output;
  args = common;
  // The same turn as PNG frames is the reference for the WebP's pixels.
  args.insert(args.end(), {"--export", "f%d.png", "s.scn"});
  ASSERT_EQ(Retroray(args, m.Dir()).status, 0);

  const auto webp = test_support::ReadWebpAnimation(m.Dir() / "turn.webp");
  ASSERT_TRUE(webp) << "turn.webp is no animated WebP";
  EXPECT_EQ(webp->width, 40);
  EXPECT_EQ(webp->height, 30);
  ASSERT_EQ(webp->frames.size(), 5u);
  for (int f = 0; f < 5; ++f) {
    // The end times are running totals in milliseconds: at 10 frames a second each frame lasts
    // 100, so they are 100, 200 and so on to 500.
    EXPECT_EQ(webp->endTimes[f], (f + 1) * 100) << "10 frames a second";
    const auto png = Pixels(m.Dir() / ("f" + std::to_string(f) + ".png"));
    ASSERT_EQ(png.size(), 40u * 30u * 3u);
    EXPECT_EQ(webp->frames[f], png) << "frame " << f;
  }
}

TEST(Animation, ABadKeyframeLineStopsBeforeAnyFrame) {
  test_support::TestMachine m;
  m.WriteFile("s.scn", kScene);
  m.WriteFile("p.txt", "0 0 0 0 0 0\n\n4 0 0 x 0 0\n");
  const ProcessResult run = Retroray({"--path", "p.txt", "--export", "f-%d.png", "s.scn"}, m.Dir());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("p.txt:3: Z needs a number from -32768 to 32767, not \"x\""),
            std::string::npos)
      << run.output;
  // The keyframe for frame 0 is good, so its absence shows that the path was checked to its end
  // before rendering began.
  EXPECT_FALSE(m.FileExists("f-0.png"));
}

TEST(Animation, FramesThatStartPastTheEndAreRefused) {
  test_support::TestMachine m;
  m.WriteFile("s.scn", kScene);
  // One that only runs past the end stops there (the split run's "10-99").
  const ProcessResult run = Retroray(
      {"--size", "8x6", "--turntable", "4", "--frames", "4-9", "--export", "f%d.png", "s.scn"},
      m.Dir());
  EXPECT_EQ(run.status, 2);
  // Four frames are numbered 0 to 3, which makes 4 the first start that has nothing to render.
  EXPECT_NE(run.output.find("--frames 4-...: the animation has frames 0 to 3"), std::string::npos)
      << run.output;
  EXPECT_FALSE(m.FileExists("f4.png"));
}

TEST(Animation, AnExportOverTheCameraPathIsRefused) {
  test_support::TestMachine m;
  m.WriteFile("s.scn", kScene);
  const std::string keys = "0 0 0 0 0 0\n2 1 1 1 1 1\n";
  m.WriteFile("keys.webp", keys);
  // The export spells the path file's name differently, with "./" in front, so comparing the two
  // names as text would miss that they are one file.
  const ProcessResult run =
      Retroray({"--path", "keys.webp", "--export", "./keys.webp", "s.scn"}, m.Dir());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("is the camera path; nothing written"), std::string::npos)
      << run.output;
  EXPECT_EQ(m.ReadFile("keys.webp"), keys);
}

TEST(Animation, AFrameOfThePatternOverAnInputIsRefusedBeforeAnyFrame) {
  const std::string keys = "0 0 0 0 0 0\n2 1 1 1 1 1\n";
  struct Case {
    const char* what;
    const char* input;  // the file a frame's name reaches
    std::string bytes;
    std::vector<std::string> args;
    const char* message;
  };
  // In the first case the keyframes at 0 and 2 make three frames, and the middle one would land on
  // the path file. In the second the scene is asked for as K-02.PNG but lies on disk as k-02.png,
  // so the clash has to be found despite the different case.
  const std::vector<Case> cases = {
      {"the camera path",
       "k-1.png",
       keys,
       {"--path", "k-1.png", "--export", "k-%d.png", "s.scn"},
       "k-1.png: is the camera path; nothing written"},
      // A scene's DOS name may look like a frame's; the last frame of the range.
      {"the scene file",
       "k-02.png",
       kScene,
       {"--turntable", "3", "--export", "./k-%02d.png", "K-02.PNG"},
       "./k-02.png: is the scene file K-02.PNG; nothing written"},
  };
  for (const Case& c : cases) {
    test_support::TestMachine m;
    m.WriteFile("s.scn", kScene);
    m.WriteFile(c.input, c.bytes);
    std::vector<std::string> args = {"--size", "8x6"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult run = Retroray(args, m.Dir());
    EXPECT_EQ(run.status, 2) << c.what << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << ": " << run.output;
    EXPECT_EQ(m.ReadFile(c.input), c.bytes) << c.what;
    int files = 0;
    // Both cases start with two files, s.scn and the input, so a third could only come from the
    // run, even a frame written before the clash was reached.
    for (const auto& entry : fs::directory_iterator(m.Dir())) files += entry.is_regular_file();
    EXPECT_EQ(files, 2) << c.what << ": the scene and the input, no frame";
  }
}

TEST(Animation, AFailedRunLeavesTheFinishedFramesWholeAndNoPartOfTheNext) {
  test_support::TestMachine m;
  m.WriteFile("s.scn", kScene);
  const std::vector<std::string> args = {"--quiet", "--size",   "40x30",   "--turntable",
                                         "6",       "--export", "f%d.png", "s.scn"};
  ASSERT_EQ(Retroray(args, m.Dir()).status, 0);
  std::vector<std::vector<std::uint8_t>> whole;
  for (int f = 0; f < 6; ++f) {
    // The first run's pixels are kept as the reference and its files removed; left in place, they
    // would pass the checks below without the second run writing anything.
    whole.push_back(Pixels(m.Dir() / ("f" + std::to_string(f) + ".png")));
    fs::remove(m.Dir() / ("f" + std::to_string(f) + ".png"));
  }
  // Frame 3's name is taken by a folder: the run stops there.
  fs::create_directory(m.Dir() / "f3.png");
  const ProcessResult run = Retroray(args, m.Dir());
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("f3.png"), std::string::npos) << run.output;
  for (int f = 0; f < 3; ++f) {
    // Frames 0 to 2 come before the blocked one and must match the undisturbed run, so a later
    // failure neither removes nor damages them.
    EXPECT_EQ(Pixels(m.Dir() / ("f" + std::to_string(f) + ".png")), whole[f]) << f;
  }
  EXPECT_TRUE(fs::is_directory(m.Dir() / "f3.png"));
  EXPECT_FALSE(m.FileExists("f4.png"));
  EXPECT_FALSE(m.FileExists("f5.png"));
}

bool HaveFfmpeg() {
  const char* path = std::getenv("PATH");
  // getenv gives null when PATH is unset, and a string must not be built from null; the empty text
  // yields no folders, so the answer is false.
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((fs::path(folder) / "ffmpeg").c_str(), X_OK) == 0) return true;
  }
  return false;
}

TEST(Animation, AVideoThroughFfmpeg) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian's package ffmpeg)";
  test_support::TestMachine m;
  m.WriteFile("s.scn", kScene);
  for (const char* name : {"turn.mp4", "turn.webm"}) {
    // An odd size too: the common pixel format needs even sides.
    const ProcessResult run = Retroray(
        {"--quiet", "--size", "41x30", "--turntable", "4", "--export", name, "s.scn"}, m.Dir());
    ASSERT_EQ(run.status, 0) << name << ": " << run.output;
    const std::string bytes = m.ReadFile(name);
    // Also keeps the substr calls below in range, since substr throws when its start lies past the
    // end.
    ASSERT_GT(bytes.size(), 100u) << name;
    if (std::string(name) == "turn.mp4") {
      // An MP4 file opens with a box whose first four bytes are its size, so its type starts at
      // byte 4.
      EXPECT_EQ(bytes.substr(4, 4), "ftyp");
    } else {
      EXPECT_EQ(bytes.substr(0, 4), "\x1a\x45\xdf\xa3");  // Matroska's header
    }
  }
  // Nothing but the two videos: no temporary file left behind.
  int files = 0;
  // Counts every entry but the scene, whatever its kind, so a leftover folder would show up as
  // well.
  for (const auto& entry : fs::directory_iterator(m.Dir()))
    files += entry.path().filename() != "s.scn";
  EXPECT_EQ(files, 2);
}

TEST(Animation, AVideoCutShortByTheFileSizeLimitFailsAndKeepsTheOldFile) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian's package ffmpeg)";
  test_support::TestMachine m;
  m.WriteFile("s.scn", kScene);
  for (const std::string name : {"turn.mp4", "turn.webm"}) {
    // Known old content lets the end of the test tell a kept file from one that was cut short or
    // emptied.
    m.WriteFile(name, "the old video");
    // A video this small is written out only at its end, with its index:
    // the limit strikes there, after every frame has gone to ffmpeg.
    const ProcessResult run = test_support::RunProcess(
        "/bin/sh",
        {"-c", std::string("ulimit -f 1; exec \"$0\" \"$@\""), RETRORAY_EXECUTABLE, "--quiet",
         "--size", "41x30", "--turntable", "4", "--export", name, "s.scn"},
        m.Dir());
    // The shell gets the program as $0 and its options as $@. exec puts the program in the shell's
    // place, so this status is the program's own, and the size limit passes on to it and to the
    // ffmpeg it starts.
    EXPECT_EQ(run.status, 2) << name << ": " << run.output;
    EXPECT_NE(run.output.find(name + ": ffmpeg failed"), std::string::npos) << run.output;
    EXPECT_EQ(m.ReadFile(name), "the old video") << name;
  }
  int files = 0;
  for (const auto& entry : fs::directory_iterator(m.Dir())) files += entry.is_regular_file();
  EXPECT_EQ(files, 3) << "the scene and the two old videos: no temporary file";
}

TEST(Animation, WithoutFfmpegAVideoIsRefusedNamingThePackage) {
  test_support::TestMachine m;
  m.WriteFile("s.scn", kScene);
  fs::create_directory(m.Dir() / "empty");
  test_support::ProcessOptions options;
  // With an empty folder as the whole PATH, ffmpeg is not found even on a machine that has it, so
  // this test needs no skip.
  options.environment = {"PATH=" + (m.Dir() / "empty").string()};
  const ProcessResult run =
      Retroray({"--quiet", "--size", "40x30", "--turntable", "4", "--export", "turn.mp4", "s.scn"},
               m.Dir(), options);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("Debian's package ffmpeg"), std::string::npos) << run.output;
  int files = 0;
  // The folder "empty" is not a regular file, so it stays out of the count and the scene alone
  // makes 1.
  for (const auto& entry : fs::directory_iterator(m.Dir())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1) << "only the scene: no video and no temporary file";
}

}  // namespace
