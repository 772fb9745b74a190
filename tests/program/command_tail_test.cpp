// The command tail: the scene file name and the run mode.
#include <gtest/gtest.h>

#include "program/startup.h"

namespace program {
namespace {

TEST(CommandTail, NameAndMode) {
  struct Case {
    const char* tail;
    const char* name;
    bool batch;
  };
  const Case cases[] = {
      {"", "", false},
      {"scene.txt", "SCENE.TXT", false},
      {"scene.txt nogui", "SCENE.TXT", true},
      {"scene.txt NoGui", "SCENE.TXT", true},
      {"scene.txt NOGUI", "SCENE.TXT", true},
      {"nogui", "NOGUI", true},
      {"scene.txt xnoguix", "SCENE.TXT", true},
      {"   scene.txt", "SCENE.TXT", false},
      {"scene.txt     nogui", "SCENE.TXT", true},
      {"  scene.txt  nogui  ", "SCENE.TXT", true},
      {"scene.txt gui", "SCENE.TXT", false},
      {"scene.txt no gui", "SCENE.TXT", false},
      {"   ", "", false},
      {"a.scn b.scn nogui", "A.SCN", true},
      {"Scene-1.Scn", "SCENE-1.SCN", false},
      // The tail ends at a carriage return, as a DOS command tail does.
      {"scene.txt\rnogui", "SCENE.TXT", false},
      {"scene.txt nogui\r", "SCENE.TXT", true},
  };
  for (const Case& c : cases) {
    const CommandLine line = ReadCommandTail(c.tail);
    EXPECT_EQ(line.sceneFileName, c.name) << "tail \"" << c.tail << "\"";
    EXPECT_EQ(line.batch, c.batch) << "tail \"" << c.tail << "\"";
  }
}

TEST(CommandTail, OnlyAsciiLettersChangeCase) {
  EXPECT_EQ(ReadCommandTail("\xe4x.scn").sceneFileName, "\xe4X.SCN");
}

}  // namespace
}  // namespace program
