// The host options and the command tail left after them.
#include "frontend/common/host_options.h"

#include <gtest/gtest.h>

#include "frontend/common/frame_output.h"
#include "scene/closest_word.h"

namespace frontend {
namespace {

// Words that are neither an option nor an option's value become the command tail, so of these
// eleven words only scene.scn and nogui are left for it.
TEST(HostOptions, OptionsThenTheCommandTail) {
  const auto parse =
      ParseHostOptions({"--headless", "--script", "in.txt", "--screenshot", "out.png", "--dir",
                        "/tmp", "--threads", "3", "scene.scn", "nogui"});
  // ASSERT leaves the test here when the parse was refused, because the reference below must not
  // be bound through an empty result. The parser's own message is printed with the failure.
  ASSERT_TRUE(parse.options) << parse.error;
  const HostOptions& o = *parse.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "in.txt");
  EXPECT_EQ(o.screenshot, "out.png");
  EXPECT_EQ(o.dir, "/tmp");
  EXPECT_EQ(o.threads, 3);
  EXPECT_EQ(o.commandTail, "scene.scn nogui");
}

// The join neither quotes nor drops words: "a b", an empty word and "c" give "a b", a blank,
// nothing, a blank and "c", hence the two blanks before c. The word boundaries are lost in the
// tail and kept only in the arguments list.
TEST(HostOptions, ArgumentsAreJoinedWithSingleBlanks) {
  const auto parse = ParseHostOptions({"a b", "", "c"});
  ASSERT_TRUE(parse.options);
  EXPECT_EQ(parse.options->commandTail, "a b  c");
  EXPECT_FALSE(parse.options->headless);
  // An option that was not given tests false here, which no given count can do, as the lowest
  // accepted one is 1.
  EXPECT_FALSE(parse.options->threads);
}

// Options are picked out wherever they stand, and the words around them keep their order. The
// first "--" ends this.
TEST(HostOptions, OptionsStandAnywhereUpToTheDashes) {
  const auto parse =
      ParseHostOptions({"scene.scn", "--headless", "nogui", "--screenshot", "late.png"});
  ASSERT_TRUE(parse.options) << parse.error;
  EXPECT_TRUE(parse.options->headless);
  EXPECT_EQ(parse.options->screenshot, "late.png");
  EXPECT_EQ(parse.options->commandTail, "scene.scn nogui");
  // After "--" every word is the program's, options and dashes too.
  const auto dashes = ParseHostOptions({"--headless", "a.scn", "--", "--odd", "--", "-"});
  ASSERT_TRUE(dashes.options) << dashes.error;
  // Only the first "--" is swallowed. The second one comes after it and so is an ordinary word, as
  // are --odd and the lone dash.
  EXPECT_EQ(dashes.options->arguments, (std::vector<std::string>{"a.scn", "--odd", "--", "-"}));
  EXPECT_EQ(dashes.options->commandTail, "a.scn --odd -- -");
  // A lone "-" is a word; "--name=value" is "--name value".
  const auto equals = ParseHostOptions({"-", "--dir=scenes", "--threads=2", "--dir=x=y"});
  ASSERT_TRUE(equals.options) << equals.error;
  // The value starts after the first equals sign, so "--dir=x=y" gives "x=y". It also replaces the
  // earlier "scenes": the last use of a repeated option wins.
  EXPECT_EQ(equals.options->dir, "x=y");
  EXPECT_EQ(equals.options->threads, 2);
  EXPECT_EQ(equals.options->commandTail, "-");
}

// The five camera values are taken by position, so -2.5 and -16 are read as numbers although they
// begin with a dash like an option.
TEST(HostOptions, CameraExportAndCheck) {
  const auto parse =
      ParseHostOptions({"--camera", "-2.5", "6", "1e2", "-16", "300", "--export", "out.png",
                        "--size", "1920x1440", "--samples", "4", "--quiet", "s.scn"});
  ASSERT_TRUE(parse.options) << parse.error;
  const HostOptions& o = *parse.options;
  ASSERT_TRUE(o.camera);
  // These three values have exact float forms (1e2 is 100), so plain equality is enough and no
  // tolerance is needed.
  EXPECT_EQ(o.camera->Xcam, -2.5f);
  EXPECT_EQ(o.camera->Ycam, 6.0f);
  EXPECT_EQ(o.camera->Zcam, 100.0f);
  EXPECT_EQ(o.camera->Xang, -16);
  // 300 is one full turn of 256 and 44 more. The parser must not reduce it to 44.
  EXPECT_EQ(o.camera->Yang, 300);  // as the editor's field keeps it; used modulo 256
  EXPECT_EQ(o.exportFile, "out.png");
  EXPECT_EQ(o.exportWidth, 1920);
  EXPECT_EQ(o.exportHeight, 1440);
  EXPECT_EQ(o.samples, 4);
  EXPECT_TRUE(o.quiet);
  EXPECT_EQ(o.commandTail, "s.scn");

  const auto check = ParseHostOptions({"--check", "a.scn", "dir/b c.scn"});
  ASSERT_TRUE(check.options) << check.error;
  EXPECT_TRUE(check.options->check);
  // With --check each word is a scene file of its own. The second name holds a blank, so it can be
  // told apart only in the arguments list, not in the joined tail.
  EXPECT_EQ(check.options->arguments, (std::vector<std::string>{"a.scn", "dir/b c.scn"}));

  const auto defaults = ParseHostOptions({"--export", "x.png", "s.scn"});
  ASSERT_TRUE(defaults.options);
  // Without the options the camera stays unset, and the export falls back to 640 by 480 with one
  // sample.
  EXPECT_FALSE(defaults.options->camera);
  EXPECT_EQ(defaults.options->exportWidth, 640);
  EXPECT_EQ(defaults.options->exportHeight, 480);
  EXPECT_EQ(defaults.options->samples, 1);
}

// The mixed case in t.WebP matters: --turntable together with --fps is accepted only for an
// animation file, so the parse succeeds only if the ending is matched without regard to case.
TEST(HostOptions, AnimationOptions) {
  const auto parse =
      ParseHostOptions({"--turntable", "360", "--look-at", "1", "-2.5", "3e1", "--fps", "30",
                        "--frames", "10-19", "--export", "t.WebP", "s.scn"});
  ASSERT_TRUE(parse.options) << parse.error;
  const HostOptions& o = *parse.options;
  EXPECT_EQ(o.turntable, 360);
  EXPECT_EQ(o.lookAt, (std::array<double, 3>{1, -2.5, 30}));
  EXPECT_EQ(o.fps, 30);
  // Both ends of the range are kept as given. The order FIRST, LAST is fixed, and equal numbers
  // are allowed.
  EXPECT_EQ(o.frames, (std::array<int, 2>{10, 19}));
  const auto path = ParseHostOptions(
      {"--path", "p.txt", "--frames", "7", "--export", "out/f-%%-%-05d.png", "s.scn"});
  ASSERT_TRUE(path.options) << path.error;
  EXPECT_EQ(path.options->path, "p.txt");
  // A single number is a range of one frame, so 7 is stored as first and last alike. The export
  // name of this run also holds a literal percent sign and flags before its one %d, which the
  // parser has to accept.
  EXPECT_EQ(path.options->frames, (std::array<int, 2>{7, 7}));
  EXPECT_FALSE(path.options->fps);  // 24 frames a second where it matters
  // A still may look at a point too.
  EXPECT_TRUE(ParseHostOptions({"--look-at", "0", "0", "9", "s.scn", "nogui"}).options);
}

// A pattern must hold exactly one frame number, end in .png in either case, and write a literal
// percent sign as %%. The refused rows each break one such rule: no number, another conversion,
// two numbers, another ending, a width of three digits, a length modifier, or a percent sign with
// nothing after it.
TEST(HostOptions, FramePatterns) {
  struct Case {
    const char* pattern;
    int frame;
    const char* name;  // empty: refused
  };
  // In the third row %% gives one percent sign and %3d pads 5 to three places, so the name is "%
  // 5.png". In the fourth the minus flag pads on the right: 3 and three blanks, then the y. In the
  // fifth the precision fills 42 up to 042.
  const Case cases[] = {
      {"f-%04d.png", 7, "f-0007.png"},
      {"a/%d.PNG", 12, "a/12.PNG"},
      {"%%%3d.png", 5, "%  5.png"},
      {"x%-4dy.png", 3, "x3   y.png"},
      {"%.3d.png", 42, "042.png"},
      {"f.png", 0, ""},
      {"f-%s.png", 0, ""},
      {"f-%d-%d.png", 0, ""},
      {"f-%04d.jpg", 0, ""},
      {"f-%123d.png", 0, ""},
      {"f-%ld.png", 0, ""},
      {"f-%n.png", 0, ""},
      {"f-%", 0, ""},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that a message left by an earlier row cannot pass for this
    // row's.
    std::string error;
    const auto pattern = FramePattern::Read(c.pattern, error);
    if (*c.name == '\0') {
      EXPECT_FALSE(pattern) << c.pattern;
      EXPECT_FALSE(error.empty()) << c.pattern;
    } else {
      // The pattern is dereferenced on the next line, so a refusal has to stop the test here. The
      // rows after it are then not run.
      ASSERT_TRUE(pattern) << c.pattern << ": " << error;
      EXPECT_EQ(pattern->NameOf(c.frame), c.name);
    }
  }
}

TEST(HostOptions, HelpAndVersion) {
  EXPECT_TRUE(ParseHostOptions({"--help"}).options->help);
  EXPECT_TRUE(ParseHostOptions({"-h"}).options->help);
  EXPECT_TRUE(ParseHostOptions({"s.scn", "--version"}).options->version);
  EXPECT_TRUE(ParseHostOptions({"-V"}).options->version);
  // The usage text is searched for the exact spelling, placeholders included, so a reworded
  // placeholder in the help must be changed here too.
  for (const char* option : {"--screenshot FILE", "--camera X Y Z XANG YANG", "--export FILE.png",
                             "--size WxH", "--samples N", "--check", "--quiet"}) {
    EXPECT_NE(HostUsage().find(option), std::string::npos) << option;
  }
}

// A refused command line gives no options at all, only one message, which is compared whole.
// Rewording a message therefore means changing its row.
TEST(HostOptions, BadOptionsSayWhat) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // Numbers must be used up to the last character, so "4x" is refused and not read as 4. The
  // limits are tried one step outside: 0 and 17 samples, 1 and 16385 pixels, angle 32768. A value
  // is checked before the options are checked against each other: "--frames 9-3" alone complains
  // of the range, not of the missing --path or --turntable. Likewise --fps with a.webp names --fps
  // first, although the animation lacks its motion too.
  const Case cases[] = {
      {{"--script"}, "--script needs a value"},
      {{"--dir", ""}, "--dir needs a value"},
      {{"--threads", "0"}, "--threads needs a number from 1 to 1024"},
      {{"--threads", "x"}, "--threads needs a number from 1 to 1024"},
      {{"--threads", "4x"}, "--threads needs a number from 1 to 1024"},
      {{"--threads", "99999999999"}, "--threads needs a number from 1 to 1024"},
      {{"--window"}, "unknown option --window (see --help)"},
      {{"s.scn", "--screnshot", "a.png"},
       "unknown option --screnshot (did you mean --screenshot?)"},
      {{"-headless"}, "unknown option -headless (did you mean --headless?)"},
      {{"-x"}, "unknown option -x (see --help)"},
      {{"--quiet=yes"}, "--quiet takes no value"},
      {{"--camera=1"}, "--camera takes its values as separate words"},
      {{"--dir="}, "--dir needs a value"},
      {{"--camera", "1", "2", "3", "4"}, "--camera needs five values: X Y Z XANG YANG"},
      {{"--camera", "x", "0", "0", "0", "0"},
       "--camera: X needs a number from -32768 to 32767, not \"x\""},
      {{"--camera", "0", "1,5", "0", "0", "0"},
       "--camera: Y needs a number from -32768 to 32767, not \"1,5\""},
      {{"--camera", "0", "0", "40000", "0", "0"},
       "--camera: Z needs a number from -32768 to 32767, not \"40000\""},
      {{"--camera", "0", "0", "1e39", "0", "0"},
       "--camera: Z needs a number from -32768 to 32767, not \"1e39\""},
      {{"--camera", "0", "0", "0", "1.5", "0"},
       "--camera: XANG needs a whole number from -32768 to 32767 (256 is a full turn), not "
       "\"1.5\""},
      {{"--camera", "0", "0", "0", "0", "32768"},
       "--camera: YANG needs a whole number from -32768 to 32767 (256 is a full turn), not "
       "\"32768\""},
      {{"--export", "a.png", "--size", "640"},
       "--size needs WIDTHxHEIGHT, each from 2 to 16384 (e.g. 1920x1440), not \"640\""},
      {{"--export", "a.png", "--size", "1x480"},
       "--size needs WIDTHxHEIGHT, each from 2 to 16384 (e.g. 1920x1440), not \"1x480\""},
      {{"--export", "a.png", "--size", "640x16385"},
       "--size needs WIDTHxHEIGHT, each from 2 to 16384 (e.g. 1920x1440), not \"640x16385\""},
      {{"--export", "a.png", "--size", "-640x480"},
       "--size needs WIDTHxHEIGHT, each from 2 to 16384 (e.g. 1920x1440), not \"-640x480\""},
      {{"--export", "a.png", "--samples", "0"},
       "--samples needs a number from 1 to 16 (N gives NxN rays per pixel), not \"0\""},
      {{"--export", "a.png", "--samples", "17"},
       "--samples needs a number from 1 to 16 (N gives NxN rays per pixel), not \"17\""},
      {{"--export", "a.png", "--samples", "2.5"},
       "--samples needs a number from 1 to 16 (N gives NxN rays per pixel), not \"2.5\""},
      {{"--export"}, "--export needs a value"},
      {{"--size", "800x600", "s.scn"}, "--size needs --export"},
      {{"--samples", "2", "s.scn"}, "--samples needs --export"},
      {{"--check"}, "--check needs at least one scene file"},
      {{"--check", "--export", "a.png", "s.scn"}, "--check and --export do not go together"},
      {{"--export", "a.png", "--screenshot", "b.png", "s.scn"},
       "--export renders without the emulated screen: no --script or --screenshot"},
      {{"--turntable", "0"}, "--turntable needs a number of frames from 1 to 1000000, not \"0\""},
      {{"--fps", "0"}, "--fps needs a number of frames a second from 1 to 1000, not \"0\""},
      {{"--frames", "9-3"},
       "--frames needs FIRST-LAST, frame numbers from 0 to 999999 with FIRST no later than LAST "
       "(e.g. 0-99), not \"9-3\""},
      {{"--frames", "-3"},
       "--frames needs FIRST-LAST, frame numbers from 0 to 999999 with FIRST no later than LAST "
       "(e.g. 0-99), not \"-3\""},
      {{"--look-at", "1", "2"}, "--look-at needs three values: X Y Z"},
      {{"--look-at", "1", "y", "3", "s.scn"},
       "--look-at: Y needs a number from -32768 to 32767, not \"y\""},
      {{"--path", "p", "--turntable", "3", "--export", "a.webp", "s.scn"},
       "--path and --turntable do not go together"},
      {{"--path", "p", "--look-at", "0", "0", "0", "--export", "a.webp", "s.scn"},
       "--look-at does not go with --path: its keys give the angles"},
      {{"--frames", "1-2", "s.scn"}, "--frames needs --path or --turntable"},
      {{"--fps", "30", "--export", "a.webp", "s.scn"}, "--fps needs --path or --turntable"},
      {{"--export", "a.webp", "s.scn"},
       "--export a.webp is an animation: it needs --path or --turntable"},
      {{"--turntable", "9", "s.scn"},
       "--turntable needs --export: a %d pattern for PNG frames (frames/f-%04d.png), NAME.webp, "
       "NAME.mp4 or NAME.webm"},
      {{"--turntable", "9", "--export", "a.png", "s.scn"},
       "--export a.png is one picture: an animation needs a %d pattern for PNG frames "
       "(frames/f-%04d.png), NAME.webp, NAME.mp4 or NAME.webm"},
      {{"--turntable", "9", "--fps", "5", "--export", "f%d.png", "s.scn"},
       "--fps is for NAME.webp, NAME.mp4 and NAME.webm, not for PNG frames"},
      {{"--turntable", "9", "--export", "f%x.png", "s.scn"},
       "--export: \"f%x.png\" needs one frame number as %d, %04d or the like, and %% for a "
       "percent sign (e.g. frames/f-%04d.png)"},
      {{"--turntable", "9", "--depth", "48", "--export", "a.mp4", "s.scn"},
       "--depth 48 is for PNG frames: a WebP or a video has 8 bits a channel (16 or 24)"},
      {{"--turntable", "9", "--size", "16384x100", "--export", "a.webp", "s.scn"},
       "--size: a WebP picture is at most 16383 pixels on a side"},
  };
  for (const Case& c : cases) {
    // The second argument supplies the "did you mean" part: --screnshot is close to a known option
    // and gets a suggestion, while --window and -x are close to none and are sent to --help.
    const auto parse = ParseHostOptions(c.args, scene::ClosestWord);
    EXPECT_FALSE(parse.options) << c.args[0];
    // The first word serves as the row's label, so a row must have at least one argument.
    EXPECT_EQ(parse.error, c.error) << c.args[0];
  }
}

}  // namespace
}  // namespace frontend
