// The host options and the command tail left after them.
#include "frontend/common/host_options.h"

#include <gtest/gtest.h>

namespace frontend {
namespace {

TEST(HostOptions, OptionsThenTheCommandTail) {
  const auto parse = ParseHostOptions({"--headless", "--script", "in.txt", "--screenshot", "out.png",
                                       "--dir", "/tmp", "--threads", "3", "scene.scn", "nogui"});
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

TEST(HostOptions, OptionsEndAtTheFirstWordOfTheTail) {
  const auto parse = ParseHostOptions({"scene.scn", "--headless"});
  ASSERT_TRUE(parse.options);
  EXPECT_FALSE(parse.options->headless);
  EXPECT_EQ(parse.options->commandTail, "scene.scn --headless");
  const auto dashes = ParseHostOptions({"--headless", "--", "--odd", "nogui"});
  ASSERT_TRUE(dashes.options);
  EXPECT_EQ(dashes.options->commandTail, "--odd nogui");
}

TEST(HostOptions, HelpAndVersion) {
  EXPECT_TRUE(ParseHostOptions({"--help"}).options->help);
  EXPECT_TRUE(ParseHostOptions({"--version"}).options->version);
  EXPECT_NE(HostUsage().find("--screenshot FILE"), std::string::npos);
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
  };
  for (const Case& c : cases) {
    const auto parse = ParseHostOptions(c.args);
    EXPECT_FALSE(parse.options) << c.args[0];
    EXPECT_EQ(parse.error, c.error) << c.args[0];
  }
}

}  // namespace
}  // namespace frontend
