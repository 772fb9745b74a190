// LoadScene: which files load, how lines are cut and padded, and what an
// absent or empty file leaves behind.
#include "scene/scene_load.h"

#include <gtest/gtest.h>

#include "common/test_machine.h"

namespace scene {
namespace {

using test_support::TestMachine;

// Lines are stored padded with blanks to 80 characters. For "sphere" the last character that is
// not a blank is at index 5, so 6 are kept. On an all-blank line the search gives npos, and npos +
// 1 wraps to 0, which yields an empty string.
std::string Trimmed(const SceneText& text, int i) {
  const std::string_view line = text.Line(i);
  return std::string(line.substr(0, line.find_last_not_of(' ') + 1));
}

TEST(LoadScene, ReadsTheLinesAndBlanksTheRest) {
  TestMachine m;
  // Fills all lines first, so that any line the load fails to blank still shows "old".
  for (int i = 0; i < kSceneLines; ++i) m.state.sceneText.SetLine(i, "old");
  m.WriteFile("room.scn", "sphere\r\n  radius 5\r\nend\r\n");
  // The name differs in case from the file on disk: the file is found all the same, and the name
  // is kept as it was given.
  LoadScene(m.state.machine.files, m.state.sceneText, m.state.sceneFileName, "ROOM.SCN");
  EXPECT_EQ(m.state.sceneFileName, "ROOM.SCN");
  EXPECT_EQ(Trimmed(m.state.sceneText, 0), "sphere");
  // Leading blanks survive the load. The 10 characters and 70 blanks make up the full 80.
  EXPECT_EQ(m.state.sceneText.Line(1), "  radius 5" + std::string(70, ' '));
  EXPECT_EQ(Trimmed(m.state.sceneText, 2), "end");
  for (int i = 3; i < kSceneLines; ++i) EXPECT_EQ(Trimmed(m.state.sceneText, i), "") << i;
}

TEST(LoadScene, CutsLongLinesAndStopsAt256Lines) {
  TestMachine m;
  std::string file = std::string(100, 'x') + "\r\n";
  // Line i of the file holds its own index, which makes any shift visible. These lines end in a
  // bare line feed, the first one in a carriage return and a line feed.
  for (int i = 1; i < 300; ++i) file += "line " + std::to_string(i) + "\n";
  m.WriteFile("big.scn", file);
  LoadScene(m.state.machine.files, m.state.sceneText, m.state.sceneFileName, "big.scn");
  EXPECT_EQ(m.state.sceneText.Line(0), std::string(80, 'x'));
  EXPECT_EQ(Trimmed(m.state.sceneText, 1), "line 1");
  EXPECT_EQ(Trimmed(m.state.sceneText, 255), "line 255");
}

TEST(LoadScene, ReadsLineEndsOfOtherSystems) {
  TestMachine m;
  // Here a lone carriage return ends a line, and the last line has no line end at all but is read
  // too.
  m.WriteFile("mac.scn", "sphere\rradius 2\rend");
  LoadScene(m.state.machine.files, m.state.sceneText, m.state.sceneFileName, "mac.scn");
  EXPECT_EQ(Trimmed(m.state.sceneText, 1), "radius 2");
  EXPECT_EQ(Trimmed(m.state.sceneText, 2), "end");
}

TEST(LoadScene, NamesThatLoadNothingChangeNothing) {
  TestMachine m;
  m.state.sceneText.SetLine(0, "kept");
  m.state.sceneFileName = "before.scn";
  std::filesystem::create_directories(m.Dir() / "scenes");
  m.WriteFile("scenes/a.scn", "sphere\r\n");   // 12 characters: loads
  m.WriteFile("scenes/ab.scn", "sphere\r\n");  // 13 characters with its folder
  m.WriteFile("empty.scn", "");
  // Each name fails for its own reason, and neither the text nor the current name may change.
  for (const char* name : {"", "missing.scn", "empty.scn", "scenes/ab.scn", "abcdefghi.scn"}) {
    LoadScene(m.state.machine.files, m.state.sceneText, m.state.sceneFileName, name);
    EXPECT_EQ(Trimmed(m.state.sceneText, 0), "kept") << name;
    EXPECT_EQ(m.state.sceneFileName, "before.scn") << name;
  }
  // The empty file is deleted and the missing one is not left behind.
  EXPECT_FALSE(m.FileExists("empty.scn"));
  EXPECT_FALSE(m.FileExists("missing.scn"));
  EXPECT_TRUE(m.FileExists("scenes/ab.scn"));
  // The same folder with a name one character shorter loads, so it was the length that refused the
  // other.
  LoadScene(m.state.machine.files, m.state.sceneText, m.state.sceneFileName, "scenes/a.scn");
  EXPECT_EQ(Trimmed(m.state.sceneText, 0), "sphere");
  EXPECT_EQ(m.state.sceneFileName, "scenes/a.scn");
}

TEST(LoadScene, AFolderOrABadNameIsNotAScene) {
  TestMachine m;
  m.state.sceneText.SetLine(0, "kept");
  std::filesystem::create_directories(m.Dir() / "dir.scn");
  // A folder, a wildcard and a name with a drive letter.
  for (const char* name : {"dir.scn", "*.scn", "c:a.scn"}) {
    LoadScene(m.state.machine.files, m.state.sceneText, m.state.sceneFileName, name);
    EXPECT_EQ(Trimmed(m.state.sceneText, 0), "kept") << name;
  }
  // An empty file is deleted by a load, so this makes sure that a folder is not treated the same
  // way.
  EXPECT_TRUE(std::filesystem::is_directory(m.Dir() / "dir.scn"));
}

}  // namespace
}  // namespace scene
