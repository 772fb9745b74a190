// The first mistakes a user makes on the command line, through the real
// program: each with its status, the line it says, and the file it leaves
// (or does not).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/run_process.h"
#include "common/test_machine.h"

namespace {

namespace fs = std::filesystem;

// A lit ball, clean to the checker.
constexpr const char* kBall =
    "sphere\r\nposition 0 0 20\r\nradius 5\r\ncolor 31 20 10\r\nend\r\n"
    "light\r\nposition -10 10 0\r\ncolor 31 63 31\r\nend\r\n";

TEST(FirstMistakes, EachGetsItsAnswer) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string errors;  // standard error, whole
    std::string output;  // a part of standard output ("" for none at all)
    const char* file;    // the file the run leaves, or nullptr
    const char* absent;  // a file it must not leave, or nullptr
  };
  const std::string notFound = "nothere.scn: warning: scene file not found: the scene is empty\n";
  const Case cases[] = {
      // A path to the scene runs in its folder; the file name's case does not matter.
      {{"--export", "out.png", "sc/ball.scn"}, 0, "", "", "out.png", nullptr},
      {{"--headless", "--screenshot", "a.png", "sc/BALL.SCN", "nogui"},
       0,
       "",
       "",
       "a.png",
       nullptr},
      {{"--check", "--dir", "sc", "Ball.scn"}, 0, "", "", nullptr, nullptr},
      {{"--check", "sc/ball.scn"}, 0, "", "", nullptr, nullptr},
      // A file whose name the program can never load is refused, saying how to rename it.
      {{"--export", "out.png", "sc/verylongname.scn"},
       2,
       "retroray: \"verylongname.scn\" is not a DOS name: it is longer than 12 characters (at "
       "most 8, a point and 3 more); rename the file, e.g. to verylong.scn\n",
       "",
       nullptr,
       "out.png"},
      {{"--headless", "--screenshot", "a.png", "--dir", "sc", "verylongname.scn", "nogui"},
       2,
       "retroray: \"verylongname.scn\" is not a DOS name: it is longer than 12 characters (at "
       "most 8, a point and 3 more); rename the file, e.g. to verylong.scn\n",
       "",
       nullptr,
       "a.png"},
      // A blank in the name would end it on the program's command line.
      {{"--export", "out.png", "sc/a b.scn"},
       2,
       "retroray: \"a b.scn\" is not a DOS name: it holds a blank, which ends the name on the "
       "command line; rename the file, e.g. to ab.scn\n",
       "",
       nullptr,
       "out.png"},
      {{"--check", "sc/a b.scn"},
       1,
       "sc/a b.scn: warning: \"a b.scn\" is not a DOS name: it holds a blank, which ends the "
       "name on the command line; rename the file, e.g. to ab.scn\n",
       "",
       nullptr,
       nullptr},
      {{"--check", "a:b.scn"},
       2,
       "retroray: \"a:b.scn\" is not a DOS name: \":\" is not allowed in one; rename the file, "
       "e.g. to ab.scn\n",
       "",
       nullptr,
       nullptr},
      // Scenes that render black, each said with the line of its block.
      {{"--check", "sc/dark.scn"},
       1,
       "sc/dark.scn: warning: the scene has no light: there is no ambient light, so the picture "
       "is black\n",
       "",
       nullptr,
       nullptr},
      {{"--check", "sc/noradius.scn"},
       1,
       "sc/noradius.scn:1: warning: sphere with radius 0 (none given?): it is never seen\n",
       "",
       nullptr,
       nullptr},
      {{"--check", "sc/flat.scn"},
       1,
       "sc/flat.scn:1: warning: cylinder of height 0 (none given?): it is never seen\n"
       "sc/flat.scn:4: warning: box with no volume (p1 and p2 share an x, y or z): it is never "
       "seen\n",
       "",
       nullptr,
       nullptr},
      {{"--check", "sc/behind.scn"},
       1,
       "sc/behind.scn: warning: every object is behind the camera or outside its view (from 0 0 "
       "0, angles 0 0): the picture is black\n",
       "",
       nullptr,
       nullptr},
      {{"--check", "sc/aside.scn"},
       1,
       "sc/aside.scn: warning: every object is behind the camera or outside its view (from 0 0 "
       "0, angles 0 0): the picture is black\n",
       "",
       nullptr,
       nullptr},
      {{"--check", "sc/unlit.scn"},
       1,
       "sc/unlit.scn:6: warning: light with colour 0 0 0 (none given?): it gives no light\n",
       "",
       nullptr,
       nullptr},
      {{"--check", "--camera", "0", "0", "0", "0", "128", "sc/behind.scn"},
       0,
       "",
       "",
       nullptr,
       nullptr},
      // A missing scene: an error for the export and --check, the program's empty
      // scene (with the warning) for the batch render and the editor.
      {{"--export", "x.png", "nothere.scn"},
       2,
       "retroray: nothere.scn: no such scene file (looked in DIR)\n",
       "",
       nullptr,
       "x.png"},
      {{"--check", "nothere.scn"},
       2,
       "retroray: nothere.scn: no such file\n",
       "",
       nullptr,
       nullptr},
      {{"--check", "--dir", "sc", "nothere.scn"},
       2,
       "retroray: nothere.scn: no such file\n",
       "",
       nullptr,
       nullptr},
      {{"--headless", "--screenshot", "b.png", "nothere.scn", "nogui"},
       0,
       notFound,
       "",
       "b.png",
       nullptr},
      {{"--headless", "--screenshot", "e.png", "nothere.scn"}, 0, notFound, "", "e.png", nullptr},
      // Options after the scene are options.
      {{"--headless", "--dir", "sc", "ball.scn", "nogui", "--screenshot", "late.png"},
       0,
       "",
       "",
       "late.png",
       nullptr},
      {{"sc/ball.scn", "--export", "late.png", "--size", "64x48"}, 0, "", "", "late.png", nullptr},
      {{"-h"}, 0, "", "usage: retroray", nullptr, nullptr},
      {{"-V"}, 0, "", "retroray " RETRORAY_VERSION "\n", nullptr, nullptr},
      // After "--" every word is the program's, one that looks like an option too.
      {{"--headless", "--screenshot", "d.png", "--", "--odd", "nogui"},
       0,
       "--odd: warning: scene file not found: the scene is empty\n",
       "",
       "d.png",
       nullptr},
      {{"--headless", "--screnshot", "s.png", "sc/ball.scn", "nogui"},
       2,
       "retroray: unknown option --screnshot (did you mean --screenshot?)\n",
       "",
       nullptr,
       "s.png"},
  };
  for (const Case& c : cases) {
    test_support::TestMachine m;
    fs::create_directory(m.Dir() / "sc");
    m.WriteFile("sc/ball.scn", kBall);
    m.WriteFile("sc/verylongname.scn", kBall);
    m.WriteFile("sc/a b.scn", kBall);
    m.WriteFile("sc/dark.scn", "sphere\r\nposition 0 0 20\r\nradius 5\r\nend\r\n");
    m.WriteFile(
        "sc/noradius.scn",
        "sphere\r\nposition 0 0 20\r\nend\r\nlight\r\nposition 0 9 0\r\ncolor 9 9 9\r\nend\r\n");
    m.WriteFile("sc/flat.scn",
                "cylinder\r\nradius 3\r\nend\r\nbox\r\np1 0 0 9\r\np2 2 2 9\r\nend\r\n"
                "light\r\ncolor 9 9 9\r\nend\r\n");
    m.WriteFile("sc/aside.scn",
                "sphere\r\nposition 40 0 20\r\nradius 5\r\nend\r\nlight\r\ncolor 9 9 9\r\nend\r\n");
    m.WriteFile("sc/unlit.scn",
                "sphere\r\nposition 0 0 20\r\nradius 5\r\ncolor 31 20 10\r\nend\r\n"
                "light\r\nposition -10 10 0\r\nend\r\n");
    m.WriteFile("sc/behind.scn",
                "sphere\r\nposition 0 0 -20\r\nradius 5\r\nend\r\nlight\r\ncolor 9 9 9\r\nend\r\n");
    test_support::ProcessOptions options;
    options.mergeErrors = false;
    const auto run = test_support::RunProcess(RETRORAY_EXECUTABLE, c.args, m.Dir(), options);
    std::string row;
    for (const std::string& arg : c.args) row += arg + " ";
    std::string errors = c.errors;
    if (const std::size_t at = errors.find("DIR"); at != std::string::npos) {
      errors.replace(at, 3, m.Dir().string());
    }
    EXPECT_EQ(run.status, c.status) << row;
    EXPECT_EQ(run.errors, errors) << row;
    if (std::string(c.output).empty()) {
      EXPECT_EQ(run.output, "") << row;
    } else {
      EXPECT_NE(run.output.find(c.output), std::string::npos) << row << run.output;
    }
    if (c.file) {
      EXPECT_TRUE(fs::is_regular_file(m.Dir() / c.file)) << row;
    }
    if (c.absent) {
      EXPECT_FALSE(fs::exists(m.Dir() / c.absent)) << row;
    }
  }
}

}  // namespace
