// Editor sessions through the whole program, headless: scripts of keys and
// clicks, checked through screenshots and the files written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/program_session.h"

namespace editor {
namespace {

class EditorSession : public editor_test::ProgramSession {
 protected:
  std::string ShotStep(const std::string& name) {
    return "screenshot " + Path(name).string() + "\n";
  }
  static std::string SceneFile() {
    return "sphere\r\nposition 0 0 5\r\nradius 2\r\ncolor 31 63 31\r\nend\r\n"
           "light\r\nposition 0 0 0\r\ncolor 31 63 31\r\nend\r\n";
  }
};

TEST_F(EditorSession, FrameLayoutAndHighlights) {
  machine_.WriteFile("BALL.SCN", SceneFile());
  const std::string script = "mouse 159 10\n" + ShotStep("a.png") + "mouse 160 10\n" +
                             ShotStep("b.png") + "mouse 160 30\n" + ShotStep("c.png") +
                             "mouse 0 194\n" + ShotStep("d.png");
  const test_support::ProcessResult run = Run(script, {"ball.scn"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto a = Shot("a.png"), b = Shot("b.png"), c = Shot("c.png"), d = Shot("d.png");
  ASSERT_TRUE(a && b && c && d);
  ASSERT_EQ(a->Width(), 320);
  ASSERT_EQ(a->Height(), 200);
  EXPECT_EQ(a->TextAt(0, 0, 6, 15), "Camera");
  EXPECT_EQ(a->TextAt(2, 10, 7, 9), "Xcam: 0");
  EXPECT_EQ(a->TextAt(170, 10, 3, 15), "oad");  // the cursor picture covers the L
  EXPECT_EQ(b->TextAt(2, 10, 7, 15), "Xcam: 0");
  EXPECT_EQ(b->TextAt(170, 10, 3, 9), "oad");
  for (const auto* shot : {&*c, &*d}) {
    // Nothing but the text cursor cell (the "s" at 0, 55) is light blue.
    EXPECT_EQ(shot->Count(9, 0, 0, 319, 199), shot->Count(9, 0, 55, 7, 62));
    EXPECT_EQ(shot->Count(9, 0, 55, 7, 62) + shot->Count(15, 0, 55, 7, 62), 64);
    EXPECT_EQ(shot->TextAt(2, 18, 7, 15), "Ycam: 0");
    EXPECT_EQ(shot->TextAt(162, 18, 4, 15), "Save");
    EXPECT_EQ(shot->TextAt(0, 186, 6, 15), "Render");
    EXPECT_EQ(shot->TextAt(160, 186, 7, 15), "Preview");
  }
  // The loaded text in the view, the cursor cell over its first character.
  EXPECT_EQ(d->TextAt(0, 63, 14, 15), "position 0 0 5");
  EXPECT_EQ(d->TextAt(0, 55, 1, 15), "s");
  EXPECT_TRUE(d->Is(7, 55, 9));
  // The mouse cursor picture stands at the mouse position: the empty part of
  // the scene panel is black except where it is.
  EXPECT_LT(c->Count(0, 161, 30, 175, 45), 15 * 16);
  EXPECT_EQ(d->Count(0, 161, 30, 175, 45), 15 * 16);
}

TEST_F(EditorSession, CameraValuesTypedIntoTheirFields) {
  const std::string script =
      "click 20 10\ntype -5\nkey Enter\nclick 20 34\ntype 1.5\nkey Enter\n"
      "mouse 0 194\n" +
      ShotStep("cam.png");
  const test_support::ProcessResult run = Run(script, {});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto shot = Shot("cam.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->TextAt(2, 10, 8, 15), "Xcam:-5 ");
  EXPECT_EQ(shot->TextAt(2, 18, 8, 15), "Ycam: 0 ");
  EXPECT_EQ(shot->TextAt(2, 34, 8, 15), "Xang: 15");
}

TEST_F(EditorSession, EndOnAFullLineScrollsTheView) {
  std::string full;
  for (int i = 0; i < 80; ++i) full.push_back(static_cast<char>('a' + i % 26));
  machine_.WriteFile("FULL.SCN", full + "\r\n");
  const std::string script =
      "mouse 0 194\nkey End\n" + ShotStep("end.png") + "type X\n" + ShotStep("typed.png");
  const test_support::ProcessResult run = Run(script, {"full.scn"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto end = Shot("end.png"), typed = Shot("typed.png");
  ASSERT_TRUE(end && typed);
  // Columns 42..80 fill the row; column 81 has no cursor cell.
  EXPECT_EQ(end->TextAt(0, 55, 40, 15), full.substr(41) + " ");
  EXPECT_EQ(end->Count(9, 0, 0, 319, 199), 0);
  // Overwrite typing there replaces column 80, where the cursor then stands.
  EXPECT_EQ(typed->TextAt(0, 55, 39, 15), full.substr(41, 38) + "X");
  EXPECT_GT(typed->Count(9, 38 * 8, 55, 38 * 8 + 7, 62), 0);
}

TEST_F(EditorSession, EditSaveUnderANewNameAndLoadBack) {
  machine_.WriteFile("BALL.SCN", SceneFile());
  // Change the sphere's blue on line 3 (31 to 0), then save as NEW.SCN.
  const std::string edit =
      "key Down\nkey Down\nkey Down\nkey End\nkey Backspace\nkey Backspace\ntype 0\n"
      "click 170 20\ntype new.scn\nkey Enter\nkey Esc\n";
  const test_support::ProcessResult editRun = Run(edit, {"ball.scn"});
  ASSERT_EQ(editRun.status, 0) << editRun.output;
  const std::string saved = machine_.ReadFile("new.scn");
  std::string expected =
      "sphere\r\nposition 0 0 5\r\nradius 2\r\ncolor 31 63 0\r\nend\r\n"
      "light\r\nposition 0 0 0\r\ncolor 31 63 31\r\nend\r\n";
  for (int i = 9; i < 256; ++i) expected += "\r\n";
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(machine_.ReadFile("BALL.SCN"), SceneFile());

  // A second run loads it through the dialogue.
  const std::string load =
      "click 170 12\ntype NEW.SCN\nkey Enter\nmouse 0 194\n" + ShotStep("loaded.png");
  const test_support::ProcessResult loadRun = Run(load, {});
  ASSERT_EQ(loadRun.status, 0) << loadRun.output;
  const auto shot = Shot("loaded.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->TextAt(0, 55 + 3 * 8, 14, 15), "color 31 63 0 ");
}

TEST_F(EditorSession, OverwriteQuestionAnsweredNThenY) {
  machine_.WriteFile("BALL.SCN", SceneFile());
  const std::string script = "key Delete\nclick 170 20\ntype ball.scn\nkey Enter\n" +
                             ShotStep("ask.png") + "key n\n" +
                             "click 170 20\ntype ball.scn\nkey Enter\nkey y\nkey Esc\n";
  // After "n" the file is as it was; the next save with "y" replaces it.
  const test_support::ProcessResult run = Run(script, {"ball.scn"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto ask = Shot("ask.png");
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->TextAt(162, 26, 12, 1), "File exists.");
  EXPECT_EQ(ask->TextAt(162, 34, 16, 1), "Overwrite? (y/n)");
  const std::string saved = machine_.ReadFile("BALL.SCN");
  EXPECT_EQ(saved.substr(0, 8), "phere\r\np");
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 256);
}

TEST_F(EditorSession, PreviewShowsGreyInItsWindow) {
  machine_.WriteFile("BALL.SCN", SceneFile());
  const std::string script =
      "click 200 190\n" + ShotStep("preview.png") + "key a\nmouse 0 194\n" + ShotStep("after.png");
  const test_support::ProcessResult run = Run(script, {"ball.scn"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto preview = Shot("preview.png"), after = Shot("after.png");
  ASSERT_TRUE(preview && after);
  EXPECT_TRUE(preview->Is(79, 49, 15));
  EXPECT_TRUE(preview->Is(240, 150, 15));
  EXPECT_TRUE(preview->Is(80, 50, 192));  // nothing hit: the darkest grey
  int grey = 0;
  for (int y = 50; y <= 149; ++y)
    for (int x = 80; x <= 239; ++x) {
      const std::uint8_t* p = preview->Rgb(x, y);
      ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
      grey += preview->Is(x, y, 192) ? 0 : 1;
    }
  EXPECT_GT(grey, 1000);                     // the lit sphere
  EXPECT_FALSE(preview->Is(160, 100, 255));  // the top of the ramp is never produced
  // After the closing key the editor frame is back.
  EXPECT_EQ(after->TextAt(0, 63, 14, 15), "position 0 0 5");
}

TEST_F(EditorSession, RenderAndBackToTheEditor) {
  machine_.WriteFile("BALL.SCN", SceneFile());
  const std::string script = "click 20 190\n" + ShotStep("render.png") + "key Up\nmouse 0 194\n" +
                             ShotStep("back.png") + "key Esc\n";
  const test_support::ProcessResult run = Run(script, {"ball.scn"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto render = test_support::ReadPng(Path("render.png"));
  ASSERT_TRUE(render);
  EXPECT_EQ(render->width, 640);
  EXPECT_EQ(render->height, 480);
  const std::uint8_t* centre = render->At(320, 240);
  EXPECT_GT(centre[0] + centre[1] + centre[2], 300);
  const auto back = Shot("back.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->TextAt(0, 0, 6, 15), "Camera");
  EXPECT_EQ(back->TextAt(0, 55, 6, 15), "sphere");  // the Up key was not typed as "H"
}

// A screenshot right after the key that closes a field, the overwrite
// question, a preview or a render shows the editor as it is next drawn, the
// same picture as with one more step (a mouse move to where the mouse is)
// before it; also the final screenshot of --screenshot.
TEST_F(EditorSession, ScreenshotAfterAClosingKeyShowsTheEditorDrawnAgain) {
  machine_.WriteFile("BALL.SCN", SceneFile());
  machine_.WriteFile("NEW.SCN", "plane\r\nnormal 0 1 0\r\nend\r\n");
  struct Case {
    std::string name;
    std::string steps;  // ends with the mouse at `mouse`
    std::string mouse;
  };
  const Case cases[] = {
      {"camera field", "click 5 12\ntype 77\nkey Enter\n", "5 12"},
      {"load", "click 170 12\ntype new.scn\nkey Enter\n", "170 12"},
      {"overwrite question", "click 170 20\ntype ball.scn\nkey Enter\nkey y\n", "170 20"},
      {"preview", "click 200 190\nkey Enter\n", "200 190"},
      {"render", "click 20 190\nkey Enter\n", "20 190"},
  };
  for (const Case& c : cases) {
    const test_support::ProcessResult run =
        Run(c.steps + ShotStep("now.png") + ShotStep("again.png") + "mouse " + c.mouse + "\n" +
                ShotStep("later.png") + "key Esc\n",
            {"ball.scn"});
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.output;
    const test_support::ProcessResult final =
        Run(c.steps, {"ball.scn"}, {"--screenshot", Path("final.png").string()});
    ASSERT_EQ(final.status, 0) << c.name << ": " << final.output;
    const std::string later = machine_.ReadFile("later.png");
    ASSERT_FALSE(later.empty()) << c.name;
    EXPECT_EQ(machine_.ReadFile("now.png"), later) << c.name;
    EXPECT_EQ(machine_.ReadFile("again.png"), later) << c.name;
    EXPECT_EQ(machine_.ReadFile("final.png"), later) << c.name;
    const auto shot = Shot("now.png");
    ASSERT_TRUE(shot) << c.name;
    ASSERT_EQ(shot->Width(), 320) << c.name;
    EXPECT_EQ(shot->TextAt(0, 0, 6, 15), "Camera") << c.name;
    // No field, question or preview frame is left on the screen.
    EXPECT_EQ(shot->Count(14, 0, 0, 319, 199), 0) << c.name;
    EXPECT_EQ(shot->Count(1, 162, 26, 319, 41), 0) << c.name;
    EXPECT_FALSE(shot->Is(79, 49, 15) && shot->Is(240, 150, 15)) << c.name;
    // The line under the mouse is light blue; the mouse cursor covers "Xc".
    if (c.name == "camera field") {
      EXPECT_EQ(shot->TextAt(18, 10, 6, 9), "am: 77") << c.name;
    } else if (c.name == "load") {
      EXPECT_EQ(shot->TextAt(0, 55, 6, 15), "plane ") << c.name;
    }
  }
}

// At every other wait the screenshot shows that wait: the open field with
// what was typed, the question, the finished preview and render.
TEST_F(EditorSession, ScreenshotAtAWaitShowsTheWait) {
  machine_.WriteFile("BALL.SCN", SceneFile());
  const std::string script = "click 5 12\ntype 77\n" + ShotStep("field.png") + "key Enter\n" +
                             "click 170 20\ntype ball.scn\nkey Enter\n" + ShotStep("ask.png") +
                             "key n\nclick 200 190\n" + ShotStep("preview.png") +
                             "key Enter\nclick 20 190\n" + ShotStep("render.png") + "key Esc\n";
  const test_support::ProcessResult run = Run(script, {"ball.scn"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto field = Shot("field.png"), ask = Shot("ask.png"), preview = Shot("preview.png");
  ASSERT_TRUE(field && ask && preview);
  EXPECT_EQ(field->TextAt(18, 10, 4, 9), "am: ");
  EXPECT_EQ(field->TextAt(50, 10, 2, 15), "77");
  EXPECT_EQ(field->Count(14, 66, 17, 73, 17), 8) << "the field cursor after the typed text";
  EXPECT_EQ(ask->TextAt(162, 34, 16, 1), "Overwrite? (y/n)");
  EXPECT_TRUE(preview->Is(79, 49, 15));
  EXPECT_TRUE(preview->Is(240, 150, 15));
  const auto render = test_support::ReadPng(Path("render.png"));
  ASSERT_TRUE(render);
  EXPECT_EQ(render->width, 640);
}

// The edits that move text between lines, through the keys and clicks of a
// script, then "Save" with an empty name, which writes the file loaded at
// start without asking.
TEST_F(EditorSession, EditsThatMoveLinesReachTheSavedFile) {
  std::string full;
  for (int i = 0; i < 80; ++i) full.push_back(static_cast<char>('A' + i % 26));
  std::vector<std::string> lines(256);
  lines[0] = full;
  lines[1] = "ab";
  lines[2] = std::string(80, 'c');
  lines[3] = "next";
  lines[254] = "y";
  lines[255] = "z";
  std::string file;
  for (const std::string& line : lines) file += line + "\r\n";
  machine_.WriteFile("EDGE.SCN", file);
  const std::string script =
      "key Insert\ntype X\nkey Insert\n"  // insert: the 80th character falls off
      "key Down\nkey End\nkey Delete\n"   // join: 78 of the 80 c fit
      "click 0 55\nkey Enter\n"           // split at column 1: the old line 255 goes
      "key Backspace\n"                   // join upwards: line 255 stays as it was
      "click 319 182\ntype Q\n"           // row 15, column 40
      "click 170 20\nkey Enter\nkey Esc\n";
  const test_support::ProcessResult run = Run(script, {"edge.scn"});
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<std::string> expected(256);
  expected[0] = "X" + full.substr(0, 79);
  expected[1] = "ab" + std::string(78, 'c');
  expected[2] = "next";
  expected[15] = std::string(39, ' ') + "Q";
  expected[253] = "y";
  expected[254] = "z";
  expected[255] = "z";
  std::string expectedFile;
  for (const std::string& line : expected) expectedFile += line + "\r\n";
  EXPECT_EQ(machine_.ReadFile("EDGE.SCN"), expectedFile);
}

// A new user's first session, replayed by the window's front end on a
// virtual X display: change a colour, preview, render, save under a new name,
// load the original and then the new file back, leave with Esc. Its
// screenshots are of the emulated screen, as a script's always are: what the
// window draws of that screen is not looked at here.
TEST_F(EditorSession, ScriptedSessionWithAWindowOpenEditsSavesAndLoads) {
  if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  machine_.WriteFile("BALL.SCN", SceneFile());
  std::string script = "click 4 80\nkey End\n";
  for (int i = 0; i < 8; ++i) script += "key Backspace\n";  // "31 63 31"
  script +=
      "type 31 8 8\n"
      "click 200 190\n" +
      ShotStep("preview.png") +
      "key Enter\n"
      "click 20 190\n" +
      ShotStep("render.png") +
      "key Enter\n"
      "click 170 20\ntype red.scn\nkey Enter\n"
      "click 170 12\ntype ball.scn\nkey Enter\n" +
      ShotStep("original.png") + "click 170 12\ntype red.scn\nkey Enter\nmouse 0 194\n" +
      ShotStep("loaded.png") + "key Esc\n";
  const test_support::ProcessResult run = RunInWindow(script, {"ball.scn"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string saved = machine_.ReadFile("red.scn");
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 256);
  EXPECT_NE(saved.find("\r\ncolor 31 8 8\r\n"), std::string::npos);
  const auto preview = Shot("preview.png"), loaded = Shot("loaded.png"),
             original = Shot("original.png");
  const auto render = test_support::ReadPng(Path("render.png"));
  ASSERT_TRUE(preview && loaded && render && original);
  // Right after the Enter that loads it, the screenshot shows the file loaded.
  EXPECT_EQ(original->TextAt(0, 55 + 3 * 8, 15, 15), "color 31 63 31 ");
  EXPECT_EQ(original->Count(14, 0, 0, 319, 199), 0) << "no field left open";
  EXPECT_TRUE(preview->Is(79, 49, 15));
  EXPECT_EQ(render->width, 640);
  EXPECT_EQ(loaded->TextAt(0, 55 + 3 * 8, 13, 15), "color 31 8 8 ");
  EXPECT_EQ(machine_.ReadFile("BALL.SCN"), SceneFile());
}

}  // namespace
}  // namespace editor
