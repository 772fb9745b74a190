// The start scene's warnings as they are told while start-up goes on.
#include "program/scene_diagnostics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/test_machine.h"

namespace {

namespace fs = std::filesystem;

// What a run of `report` wrote, read back from a memory stream.
template <typename Report>
std::string Written(Report report) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  report(out);
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

// Start-up's load deletes an empty scene file at once, while the batch
// render's check of the start scene runs aside: the warning must still say
// that the file was empty, never that it was not there. Repeated, as the
// load and the check would meet at a different moment each time.
TEST(StartSceneWarnings, AnEmptyFileDeletedByTheLoadIsStillSaidToBeEmpty) {
  test_support::TestMachine m;
  for (int run = 0; run < 20; ++run) {
    m.WriteFile("empty.scn", "");
    const std::string said = Written([&](std::FILE* out) {
      program::SceneDiagnostics diagnostics(out, m.Dir(), test_support::BuildDataDir());
      diagnostics.ReportStartSceneAside("empty.scn");
      fs::remove(m.Dir() / "empty.scn");  // what LoadScene does with it
      diagnostics.AwaitStartScene();
    });
    // The label is the file's path as seen from the working folder.
    ASSERT_TRUE(said.ends_with("/empty.scn: warning: scene file is empty: the scene is empty\n"))
        << "run " << run << ": " << said;
  }
}

// A file with lines is read aside and its warnings told once it is done.
TEST(StartSceneWarnings, AFileWithLinesIsCheckedAside) {
  test_support::TestMachine m;
  m.WriteFile("ball.scn",
              "sphere\r\nradius 2\r\nend\r\nlight\r\nposition 0 5 0\r\ncolor 32 64 32\r\nend\r\n");
  m.WriteFile("typo.scn",
              "sphere\r\nradus 2\r\nend\r\nlight\r\nposition 0 5 0\r\ncolor 32 64 32\r\nend\r\n");
  for (const char* name : {"ball.scn", "typo.scn", "gone.scn"}) {
    const std::string aside = Written([&](std::FILE* out) {
      program::SceneDiagnostics diagnostics(out, m.Dir(), test_support::BuildDataDir());
      diagnostics.ReportStartSceneAside(name);
      diagnostics.AwaitStartScene();
    });
    const std::string here = Written([&](std::FILE* out) {
      program::SceneDiagnostics diagnostics(out, m.Dir(), test_support::BuildDataDir());
      diagnostics.ReportStartScene(name);
    });
    EXPECT_EQ(aside, here) << name;
    EXPECT_EQ(aside.empty(), std::string(name) == "ball.scn") << name << ": " << aside;
  }
}

// A name that is there but is no file the load reads is not said to be
// missing; one that reaches nothing is.
TEST(StartSceneWarnings, WhatIsThereButNoFileIsSaidSo) {
  test_support::TestMachine m;
  fs::create_directory(m.Dir() / "folder.scn");
  ASSERT_EQ(mkfifo((m.Dir() / "pipe.scn").c_str(), 0600), 0);
  fs::create_symlink(m.Dir() / "nothing", m.Dir() / "dangles.scn");
  const struct {
    const char* name;
    const char* said;
  } cases[] = {
      {"folder.scn", "is not an ordinary file"},
      {"pipe.scn", "is not an ordinary file"},
      {"dangles.scn", "not found"},
      {"gone.scn", "not found"},
  };
  for (const auto& c : cases) {
    for (const bool aside : {false, true}) {
      const std::string said = Written([&](std::FILE* out) {
        program::SceneDiagnostics diagnostics(out, m.Dir(), test_support::BuildDataDir());
        if (aside) {
          diagnostics.ReportStartSceneAside(c.name);
          diagnostics.AwaitStartScene();
        } else {
          diagnostics.ReportStartScene(c.name);
        }
      });
      EXPECT_TRUE(said.ends_with(std::string("/") + c.name + ": warning: scene file " + c.said +
                                 ": the scene is empty\n"))
          << c.name << (aside ? " aside" : "") << ": " << said;
    }
  }
}

}  // namespace
