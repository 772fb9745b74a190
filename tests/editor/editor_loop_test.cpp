// The editor loop on the emulated PC: the cycle, the mouse regions and their
// actions (camera fields, file dialogue, preview, full render), and Esc.
#include "editor/editor_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "display/palette.h"
#include "editor/editor_fixture.h"
#include "scene/scene_save.h"

namespace editor {
namespace {

class EditorLoopTest : public editor_test::EditorFixture {
 protected:
  EditorLoopTest() { display::SetGreyRamp(state_.machine); }  // as start-up sets it
  // Runs the editor until the steps run out; true when it left by Esc.
  bool Run() {
    bool leftByEsc = false;
    RunUntilStepsEnd([&] {
      RunEditor(state_);
      leftByEsc = true;
    });
    return leftByEsc;
  }
  std::vector<std::uint8_t> Screen() const {
    return {pc_.FrameBuffer().begin(), pc_.FrameBuffer().end()};
  }
};

TEST_F(EditorLoopTest, EscLeavesAndTheViewStartsAtTheTop) {
  state_.editorState = {100, 20, 120, 30, 1};
  ThenKey(27);
  EXPECT_TRUE(Run());
  const EditorState& es = state_.editorState;
  EXPECT_EQ(es.TopLine, 0);
  EXPECT_EQ(es.LeftColumn, 1);
  EXPECT_EQ(es.CursorLine, 0);
  EXPECT_EQ(es.CursorColumn, 1);
  EXPECT_EQ(es.InsertMode, 1);  // kept from before
}

TEST_F(EditorLoopTest, EveryCycleShowsTheWholeFrame) {
  std::vector<std::string> seen;
  ThenMouse(160, 10);
  Then([&] { seen.push_back(ScreenTextAt(162, 10, 4, 9)); });
  ThenMouse(0, 194);
  Then([&] { seen.push_back(ScreenTextAt(162, 10, 4, 15)); });
  Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"Load", "Load"}));
  EXPECT_EQ(ScreenTextAt(0, 0, 6, 15), "Camera");
}

TEST_F(EditorLoopTest, KeysTypedTogetherAreReadOnePerCycle) {
  ThenType("abc");
  ThenExtended(platform::scan::kHome);
  ThenType("X");
  Run();
  EXPECT_EQ(state_.sceneText.Line(0).substr(0, 4), "Xbc ");
  EXPECT_EQ(state_.editorState.CursorColumn, 2);
}

TEST_F(EditorLoopTest, CameraLinesOpenNumberFields) {
  struct Case {
    int y;
    const char* typed;
  };
  ThenClick(10, 10);
  ThenType("-5");
  ThenKey(13);
  ThenClick(159, 25);
  ThenType("12-3");
  ThenKey(13);
  ThenClick(0, 26);
  ThenType("99999");
  ThenKey(13);
  ThenClick(0, 34);
  ThenType("300");
  ThenKey(13);
  ThenClick(0, 49);
  ThenType("-1");
  ThenKey(13);
  Then([] {});
  Run();
  EXPECT_EQ(state_.camera.Xcam, -5.0f);
  EXPECT_EQ(state_.camera.Ycam, 12.0f);
  EXPECT_EQ(state_.camera.Zcam, 32767.0f);
  EXPECT_EQ(state_.camera.Xang, 300);  // stored as typed
  EXPECT_EQ(state_.camera.Yang, -1);
  EXPECT_EQ(ScreenTextAt(2, 10, 7, 15), "Xcam:-5");
  EXPECT_EQ(ScreenTextAt(2, 34, 9, 15), "Xang: 300");
}

TEST_F(EditorLoopTest, EnterAloneInACameraFieldSetsZero) {
  state_.camera.Ycam = 40;
  ThenClick(50, 20);
  ThenKey(13);
  Run();
  EXPECT_EQ(state_.camera.Ycam, 0.0f);
}

TEST_F(EditorLoopTest, EscInAFieldIsIgnored) {
  ThenClick(50, 10);
  ThenKey(27);
  ThenType("7");
  ThenKey(13);
  ThenKey(27);
  EXPECT_TRUE(Run());
  EXPECT_EQ(state_.camera.Xcam, 7.0f);
}

TEST_F(EditorLoopTest, TextAreaClicksPlaceTheCursor) {
  struct Case {
    EditorState view;
    int x, y;
    int line, column;
  };
  const Case cases[] = {
      {{0, 1, 0, 1, 0}, 0, 55, 0, 1},
      {{20, 5, 0, 1, 0}, 0, 55, 20, 5},
      {{20, 5, 0, 1, 0}, 319, 182, 35, 44},
      {{0, 1, 0, 1, 0}, 319, 183, 16, 40},     // the row below the view
      {{240, 1, 0, 1, 0}, 100, 183, 255, 13},  // would be line 256: stays on 255
      {{240, 42, 0, 1, 0}, 319, 180, 255, 81},
  };
  for (const auto& c : cases) {
    state_.editorState = c.view;
    ActOnMouse(state_,
               MouseState{-1, 0, static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y)});
    EXPECT_EQ(state_.editorState.CursorLine, c.line) << c.x << "," << c.y;
    EXPECT_EQ(state_.editorState.CursorColumn, c.column) << c.x << "," << c.y;
    EXPECT_EQ(state_.editorState.TopLine, c.view.TopLine);
    EXPECT_EQ(state_.editorState.LeftColumn, c.view.LeftColumn);
  }
}

TEST_F(EditorLoopTest, ClicksInTheDeadZonesDoNothing) {
  state_.sceneText.SetLine(0, "text");
  const scene::SceneText before = state_.sceneText;
  for (const auto& [x, y] : {std::pair{0, 0},
                             {100, 50},
                             {100, 54},
                             {0, 184},
                             {319, 185},
                             {0, 194},
                             {319, 199},
                             {160, 26},
                             {319, 49},
                             {200, 40},
                             {0, 9},
                             {160, 5}}) {
    ThenClick(x, y);
  }
  ThenKey(27);
  EXPECT_TRUE(Run());  // no field or dialogue took a key
  EXPECT_EQ(state_.sceneText.lines, before.lines);
  EXPECT_EQ(state_.editorState.CursorLine, 0);
  EXPECT_EQ(state_.camera.Xcam, 0.0f);
  EXPECT_TRUE(std::filesystem::is_empty(machine_.Dir()));  // no load or save ran
}

TEST_F(EditorLoopTest, HeldButtonOverTheTextKeepsMovingTheCursor) {
  ThenMouse(80, 63);
  Then([&] { pc_.SetMouseButtons(true, false); });
  Then([&] { pc_.SetMouseScreenPosition(160, 71); });
  Then([&] { pc_.SetMouseButtons(false, false); });
  Then([&] { pc_.SetMouseScreenPosition(0, 55); });
  Run();
  EXPECT_EQ(state_.editorState.CursorLine, 2);
  EXPECT_EQ(state_.editorState.CursorColumn, 21);
}

TEST_F(EditorLoopTest, LoadThroughTheFileDialogue) {
  machine_.WriteFile("SCENE.SCN", "sphere\r\n  radius 2\r\nend\r\n");
  state_.editorState = {0, 1, 0, 1, 0};
  bool prompted = false;
  ThenExtended(platform::scan::kPgDn);  // moves the view, which the load puts back
  ThenClick(200, 12);
  Then([&] {
    prompted = ScreenTextAt(162, 26, 9, 15) == "Filename:";
    pc_.PushKey('s');
  });
  ThenType("cene.scn");
  ThenKey(13);
  Then([] {});  // one more cycle draws the loaded text
  Run();
  EXPECT_TRUE(prompted);
  EXPECT_EQ(state_.sceneText.Line(1).substr(0, 10), "  radius 2");
  EXPECT_EQ(state_.sceneFileName, "scene.scn");
  EXPECT_EQ(state_.editorState.TopLine, 0);
  EXPECT_EQ(state_.editorState.LeftColumn, 1);
  EXPECT_EQ(state_.editorState.CursorLine, 16);  // the cursor stays where it was
  EXPECT_EQ(ScreenTextAt(0, 63, 10, 15), "  radius 2");
}

TEST_F(EditorLoopTest, SaveThroughTheFileDialogueAsksBeforeReplacing) {
  state_.sceneText.SetLine(0, "plane");
  machine_.WriteFile("OUT.SCN", "old\r\n");
  bool asked = false;
  ThenClick(300, 20);
  ThenType("out.scn");
  ThenKey(13);
  Then([&] {
    asked = ScreenTextAt(162, 34, 16, 1) == "Overwrite? (y/n)";
    pc_.PushKey('n');
  });
  ThenClick(300, 20);
  ThenType("new.scn");
  ThenKey(13);
  ThenClick(300, 20);
  ThenKey(13);  // an empty name saves to the current file, new.scn
  Run();
  EXPECT_TRUE(asked);
  EXPECT_EQ(machine_.ReadFile("OUT.SCN"), "old\r\n");
  EXPECT_EQ(machine_.ReadFile("new.scn").substr(0, 7), "plane\r\n");
  EXPECT_EQ(state_.sceneFileName, "new.scn");
}

TEST_F(EditorLoopTest, PreviewDrawsGreyInItsWindowAndRestoresTheScreen) {
  state_.sceneText.SetLine(0, "sphere");
  state_.sceneText.SetLine(1, "position 0 0 5");
  state_.sceneText.SetLine(2, "radius 2");
  state_.sceneText.SetLine(3, "color 31 63 31");
  state_.sceneText.SetLine(4, "end");
  state_.sceneText.SetLine(5, "light");
  state_.sceneText.SetLine(6, "position 0 0 0");
  state_.sceneText.SetLine(7, "color 31 63 31");
  state_.sceneText.SetLine(8, "end");
  state_.threads = 1;
  std::vector<std::uint8_t> before, during;
  ThenMouse(200, 190);
  Then([&] {
    before = Screen();
    pc_.Click();
  });
  Then([&] { during = Screen(); });  // the wait for the key that closes the preview
  Then([&] { pc_.PushKey(' '); });
  Run();
  ASSERT_EQ(during.size(), 64000u);
  auto at = [](const std::vector<std::uint8_t>& s, int x, int y) {
    return s[static_cast<std::size_t>(320 * y + x)];
  };
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool frame = (x == 79 || x == 240) && y >= 49 && y <= 150
                             ? true
                             : (y == 49 || y == 150) && x >= 79 && x <= 240;
      const bool window = x >= 80 && x <= 239 && y >= 50 && y <= 149;
      if (frame) {
        ASSERT_EQ(at(during, x, y), 15) << x << "," << y;
      } else if (window) {
        ASSERT_GE(at(during, x, y), 192) << x << "," << y;
        ASSERT_LE(at(during, x, y), 254) << x << "," << y;
      } else {
        ASSERT_EQ(at(during, x, y), at(before, x, y)) << x << "," << y;
      }
    }
  EXPECT_EQ(at(during, 80, 50), 192);    // the corner sees nothing: black
  EXPECT_GT(at(during, 160, 100), 192);  // the centre sees the lit sphere
  // Afterwards the screen under the window is back (the next frame then
  // redraws everything anyway).
  EXPECT_EQ(Screen(), before);
}

TEST_F(EditorLoopTest, KeyDuringThePreviewStopsItAndTheNextKeyClosesIt) {
  state_.sceneText.SetLine(0, "sphere");
  state_.sceneText.SetLine(1, "radius 1");
  state_.sceneText.SetLine(2, "end");
  state_.threads = 1;
  std::vector<std::uint8_t> during;
  ThenMouse(200, 190);
  // The cycle that reads the click's step takes "x" as its key; the next one
  // starts the preview with "a" waiting, which stops it after one pixel.
  Then([&] {
    pc_.Click();
    pc_.PushKey('x');
    pc_.PushKey('a');
  });
  Then([&] { during = Screen(); });
  ThenKey('b');
  Run();
  ASSERT_EQ(during.size(), 64000u);
  EXPECT_EQ(during[320 * 50 + 80], 192);
  EXPECT_EQ(during[320 * 50 + 81], 0);
  EXPECT_EQ(state_.sceneText.Line(0).substr(0, 7), "xphere ");  // neither a nor b was typed
  EXPECT_EQ(state_.editorState.CursorColumn, 2);
}

TEST_F(EditorLoopTest, RenderSwitchesToHighColourAndComesBack) {
  state_.sceneText.SetLine(0, "sphere");
  state_.sceneText.SetLine(1, "position 0 0 5");
  state_.sceneText.SetLine(2, "radius 1");
  state_.sceneText.SetLine(3, "end");
  state_.threads = 2;
  platform::VideoMode during = platform::VideoMode::kText;
  ThenClick(10, 190);
  Then([&] {
    during = pc_.Mode();
    pc_.PushExtendedKey(platform::scan::kUp);  // closes the picture, whole
  });
  Then([] {});
  Run();
  EXPECT_EQ(during, platform::VideoMode::kVesa111);
  EXPECT_EQ(pc_.Mode(), platform::VideoMode::kVga13);
  EXPECT_EQ(state_.sceneText.Line(0).substr(0, 7), "sphere ");  // no "H" typed
  EXPECT_EQ(ScreenTextAt(0, 0, 6, 15), "Camera");
  EXPECT_EQ(pc_.Dac()[255], (platform::DacColor{63, 63, 63}));
}

// The display is set up before the scene is read: without a high-colour mode
// "Render" ends the program with the display's message, even when the scene
// names a texture that is not there; "Preview" needs no mode and still works.
TEST_F(EditorLoopTest, RenderWithoutHighColourEndsBeforeTheSceneIsRead) {
  state_.sceneText.SetLine(0, "sphere");
  state_.sceneText.SetLine(1, "texture nothere");
  state_.sceneText.SetLine(2, "end");
  pc_.SetVesaSupport(platform::VesaSupport::kNone);
  int status = -1;
  ThenClick(10, 190);
  try {
    RunEditor(state_);
  } catch (const platform::ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_NE(status, -1);
  EXPECT_NE(status, 0);
  EXPECT_EQ(pc_.PrintedLines(), (std::vector<std::string>{"Error:  Cannot detect VESA."}));
}

TEST_F(EditorLoopTest, PreviewWorksWithoutHighColour) {
  state_.sceneText.SetLine(0, "sphere");
  state_.sceneText.SetLine(1, "position 0 0 5");
  state_.sceneText.SetLine(2, "end");
  state_.threads = 1;
  pc_.SetVesaSupport(platform::VesaSupport::kNone);
  bool framed = false;
  ThenClick(200, 190);
  Then([&] {
    framed = ScreenPixel(79, 49) == 15 && ScreenPixel(240, 150) == 15;
    pc_.PushKey(' ');
  });
  Run();
  EXPECT_TRUE(framed);
  EXPECT_EQ(pc_.Mode(), platform::VideoMode::kVga13);
  EXPECT_TRUE(pc_.PrintedLines().empty());
}

}  // namespace
}  // namespace editor
