// Scene saving: the file written, the overwrite question, and saves the host
// refuses.
#include "scene/scene_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/screen_fixture.h"
#include "scene/scene_load.h"

namespace scene {
namespace {

// Runs SaveScene through its three outcomes: written, declined by the user, and refused by the
// host. Each test starts from the scene text set up in the constructor and checks the bytes on
// disk, the current file name and the text on the screen. Save waits for its keys inside the call,
// so a test queues answers with Then or ThenKey before calling it. An empty host_.steps afterwards
// shows that every queued step was used.
class SceneSaveTest : public test_support::ScreenFixture {
 protected:
  SceneSaveTest() {
    state_.sceneText.SetLine(0, "sphere   ");
    state_.sceneText.SetLine(1, "  position 0 0 5");
    state_.sceneText.SetLine(2, std::string(80, 'x'));
    state_.sceneText.SetLine(255, "end");
  }
  // The file the text above gives: 256 lines, trailing blanks removed.
  static std::string ExpectedFile() {
    std::string file = "sphere\r\n  position 0 0 5\r\n" + std::string(80, 'x') + "\r\n";
    for (int i = 3; i < 255; ++i) file += "\r\n";
    return file + "end\r\n";
  }
  void Save(std::string_view name) {
    SaveScene(state_.machine, state_.tables, state_.sceneText, state_.sceneFileName, name);
  }
  void Load(std::string_view name) {
    LoadScene(state_.machine.files, state_.sceneText, state_.sceneFileName, name);
  }
  bool QuestionShown() {
    return ScreenTextAt(162, 26, 12, 1) == "File exists." &&
           ScreenTextAt(162, 34, 16, 1) == "Overwrite? (y/n)";
  }
};

TEST_F(SceneSaveTest, NewNameIsWrittenAtOnceWith256Lines) {
  Save("NEW.SCN");
  EXPECT_EQ(machine_.ReadFile("NEW.SCN"), ExpectedFile());
  EXPECT_EQ(state_.sceneFileName, "NEW.SCN");
  EXPECT_FALSE(QuestionShown());
}

TEST_F(SceneSaveTest, BlankTextGives256EmptyLines) {
  state_.sceneText.Clear();
  Save("blank.scn");
  std::string expected;
  for (int i = 0; i < 256; ++i) expected += "\r\n";
  EXPECT_EQ(machine_.ReadFile("blank.scn"), expected);
}

TEST_F(SceneSaveTest, SaveThenLoadGivesTheSameText) {
  for (int i = 0; i < 256; ++i)
    state_.sceneText.SetLine(
        i, std::string(static_cast<std::size_t>(i % 81), static_cast<char>('a' + i % 26)));
  const SceneText before = state_.sceneText;
  Save("round.scn");
  state_.sceneText.Clear();
  state_.sceneFileName.clear();
  // The other case of the name must still find the file.
  Load("ROUND.SCN");
  EXPECT_EQ(state_.sceneText.lines, before.lines);
}

TEST_F(SceneSaveTest, FileWithContentAsksAndNKeepsIt) {
  machine_.WriteFile("OLD.SCN", "keep me\r\n");
  state_.sceneFileName = "FIRST.SCN";
  bool asked = false;
  // This step runs at the first wait for a key. None of its three keys is an answer, so Save must
  // go on waiting until the 'n' step.
  Then([&] {
    asked = QuestionShown();
    pc_.PushKey('q');
    pc_.PushExtendedKey(78);  // a scan code with the value of "N" is not the key n
    pc_.PushKey(13);
  });
  ThenKey('n');
  Save("old.scn");
  EXPECT_TRUE(asked);
  EXPECT_TRUE(host_.steps.empty());
  EXPECT_EQ(machine_.ReadFile("OLD.SCN"), "keep me\r\n");
  EXPECT_EQ(state_.sceneFileName, "FIRST.SCN");
  // The question stays on the screen until the editor redraws it.
  EXPECT_TRUE(QuestionShown());
}

TEST_F(SceneSaveTest, FileWithContentIsReplacedAfterY) {
  for (const std::uint8_t yes : {std::uint8_t{'y'}, std::uint8_t{'Y'}}) {
    // Written anew on each pass. On the second pass OLD.SCN is already the current file, yet
    // naming it still brings the question.
    machine_.WriteFile("OLD.SCN", "replace me\r\n");
    ThenKey('x');
    ThenKey(yes);
    Save("OLD.SCN");
    EXPECT_TRUE(host_.steps.empty());
    EXPECT_EQ(machine_.ReadFile("OLD.SCN"), ExpectedFile());
    EXPECT_EQ(state_.sceneFileName, "OLD.SCN");
  }
}

TEST_F(SceneSaveTest, CapitalNDeclines) {
  machine_.WriteFile("OLD.SCN", "keep me\r\n");
  ThenKey('N');
  Save("OLD.SCN");
  EXPECT_EQ(machine_.ReadFile("OLD.SCN"), "keep me\r\n");
}

TEST_F(SceneSaveTest, EmptyFileIsWrittenWithoutAsking) {
  machine_.WriteFile("EMPTY.SCN", "");
  Save("EMPTY.SCN");
  EXPECT_EQ(machine_.ReadFile("EMPTY.SCN"), ExpectedFile());
  EXPECT_FALSE(QuestionShown());
}

TEST_F(SceneSaveTest, EmptyNameWritesToTheCurrentFileWithoutAsking) {
  machine_.WriteFile("CUR.SCN", "old content\r\n");
  state_.sceneFileName = "CUR.SCN";
  Save("");
  EXPECT_EQ(machine_.ReadFile("CUR.SCN"), ExpectedFile());
  EXPECT_FALSE(QuestionShown());
}

TEST_F(SceneSaveTest, EmptyNameWithNoCurrentFileDoesNothing) {
  Save("");
  EXPECT_TRUE(std::filesystem::is_empty(machine_.Dir()));
  EXPECT_TRUE(state_.sceneFileName.empty());
}

TEST_F(SceneSaveTest, LongNamesAreWrittenButDoNotLoadBack) {
  Save("longername.scn");
  EXPECT_EQ(machine_.ReadFile("longername.scn"), ExpectedFile());
  EXPECT_EQ(state_.sceneFileName, "longername.scn");
  state_.sceneText.Clear();
  Load("longername.scn");
  // Six blanks stand where "sphere" would be had the load worked.
  EXPECT_EQ(state_.sceneText.Line(0).substr(0, 6), "      ");
}

TEST_F(SceneSaveTest, RefusedSaveIsToldAndKeepsTextAndName) {
  std::filesystem::create_directory(machine_.Dir() / "SUB");
  state_.sceneFileName = "FIRST.SCN";
  const SceneText before = state_.sceneText;
  // One name belongs to a directory, the other holds a '*'.
  for (const char* name : {"SUB", "bad*name.scn"}) {
    bool told = false;
    // The message is read while Save waits; the blank then lets it return.
    Then([&] {
      told = ScreenTextAt(162, 26, 10, 1) == "Not saved." &&
             ScreenTextAt(162, 34, 11, 1) == "Press a key";
      pc_.PushKey(' ');
    });
    Save(name);
    EXPECT_TRUE(told) << name;
    EXPECT_TRUE(host_.steps.empty()) << name;
    EXPECT_EQ(state_.sceneFileName, "FIRST.SCN") << name;
    EXPECT_EQ(state_.sceneText.lines, before.lines) << name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(machine_.Dir() / "SUB"));
}

}  // namespace
}  // namespace scene
