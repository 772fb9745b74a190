// The host options and the command tail left after them.
#include "frontend/common/host_options.h"

#include <gtest/gtest.h>

#include "scene/scene_check.h"

namespace frontend {
namespace {

TEST(HostOptions, OptionsThenTheCommandTail) {
  const auto parse =
      ParseHostOptions({"--headless", "--script", "in.txt", "--screenshot", "out.png", "--dir",
                        "/tmp", "--threads", "3", "scene.scn", "nogui"});
  ASSERT_TRUE(parse.options) << parse.error;
  const HostOptions& o = *parse.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "in.txt");
  EXPECT_EQ(o.screenshot, "out.png");
  EXPECT_EQ(o.dir, "/tmp");
  EXPECT_EQ(o.threads, 3);
  EXPECT_EQ(o.commandTail, "scene.scn nogui");
}

TEST(HostOptions, ArgumentsAreJoinedWithSingleBlanks) {
  const auto parse = ParseHostOptions({"a b", "", "c"});
  ASSERT_TRUE(parse.options);
  EXPECT_EQ(parse.options->commandTail, "a b  c");
  EXPECT_FALSE(parse.options->headless);
  EXPECT_FALSE(parse.options->threads);
}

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
  EXPECT_EQ(dashes.options->arguments, (std::vector<std::string>{"a.scn", "--odd", "--", "-"}));
  EXPECT_EQ(dashes.options->commandTail, "a.scn --odd -- -");
  // A lone "-" is a word; "--name=value" is "--name value".
  const auto equals = ParseHostOptions({"-", "--dir=scenes", "--threads=2", "--dir=x=y"});
  ASSERT_TRUE(equals.options) << equals.error;
  EXPECT_EQ(equals.options->dir, "x=y");
  EXPECT_EQ(equals.options->threads, 2);
  EXPECT_EQ(equals.options->commandTail, "-");
}

TEST(HostOptions, CameraExportAndCheck) {
  const auto parse =
      ParseHostOptions({"--camera", "-2.5", "6", "1e2", "-16", "300", "--export", "out.png",
                        "--size", "1920x1440", "--samples", "4", "--quiet", "s.scn"});
  ASSERT_TRUE(parse.options) << parse.error;
  const HostOptions& o = *parse.options;
  ASSERT_TRUE(o.camera);
  EXPECT_EQ(o.camera->Xcam, -2.5f);
  EXPECT_EQ(o.camera->Ycam, 6.0f);
  EXPECT_EQ(o.camera->Zcam, 100.0f);
  EXPECT_EQ(o.camera->Xang, -16);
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
  EXPECT_EQ(check.options->arguments, (std::vector<std::string>{"a.scn", "dir/b c.scn"}));

  const auto defaults = ParseHostOptions({"--export", "x.png", "s.scn"});
  ASSERT_TRUE(defaults.options);
  EXPECT_FALSE(defaults.options->camera);
  EXPECT_EQ(defaults.options->exportWidth, 640);
  EXPECT_EQ(defaults.options->exportHeight, 480);
  EXPECT_EQ(defaults.options->samples, 1);
}

TEST(HostOptions, HelpAndVersion) {
  EXPECT_TRUE(ParseHostOptions({"--help"}).options->help);
  EXPECT_TRUE(ParseHostOptions({"-h"}).options->help);
  EXPECT_TRUE(ParseHostOptions({"s.scn", "--version"}).options->version);
  EXPECT_TRUE(ParseHostOptions({"-V"}).options->version);
  for (const char* option : {"--screenshot FILE", "--camera X Y Z XANG YANG", "--export FILE.png",
                             "--size WxH", "--samples N", "--check", "--quiet"}) {
    EXPECT_NE(HostUsage().find(option), std::string::npos) << option;
  }
}

TEST(HostOptions, BadOptionsSayWhat) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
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
  };
  for (const Case& c : cases) {
    const auto parse = ParseHostOptions(c.args, scene::ClosestWord);
    EXPECT_FALSE(parse.options) << c.args[0];
    EXPECT_EQ(parse.error, c.error) << c.args[0];
  }
}

}  // namespace
}  // namespace frontend
