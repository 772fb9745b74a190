// The one writer of host files, watched through its host calls: the file's
// data reaches the disk before the rename, the folder after it, and a call
// that fails leaves the old file whole and no temporary behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_machine.h"
#include "platform/host_file_replacement.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using test_support::ReadHostFile;
using test_support::WriteHostFile;

// Every entry of the folder, so that a temporary left behind shows.
std::string Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string all;
  for (const auto& n : names) all += n + " ";
  return all;
}

// The calls a replacement makes, each with what the target held at that
// moment; a call named in `failing` fails (EIO) instead.
struct CallLog {
  fs::path target;
  std::string failing;
  std::vector<std::string> calls;

  FileReplacement::SyncCalls Calls() {
    return {[this](int fd) {
              struct stat st {};
              fstat(fd, &st);
              const std::string what = S_ISDIR(st.st_mode) ? "sync folder" : "sync file";
              calls.push_back(what + " (target: " + ReadHostFile(target) + ")");
              if (failing == what) {
                errno = EIO;
                return -1;
              }
              return fsync(fd);
            },
            [this](const char* from, const char* to) {
              calls.push_back("rename " + fs::path(from).filename().string().substr(0, 9) +
                              " (holding: " + ReadHostFile(from) + ") to " +
                              fs::path(to).filename().string());
              if (failing == "rename") {
                errno = EIO;
                return -1;
              }
              return std::rename(from, to);
            }};
  }
};

TEST(FileReplacement, FileReachesTheDiskBeforeTheRenameAndTheFolderAfter) {
  struct Case {
    const char* failing;
    bool committed;
    std::vector<std::string> calls;
    const char* after;
  };
  const Case cases[] = {
      {"",
       true,
       {"sync file (target: old)", "rename .scene.sc (holding: new) to scene.scn",
        "sync folder (target: new)"},
       "new"},
      // A file that cannot be flushed is never renamed into place.
      {"sync file", false, {"sync file (target: old)"}, "old"},
      {"rename",
       false,
       {"sync file (target: old)", "rename .scene.sc (holding: new) to scene.scn"},
       "old"},
      // Once renamed, the new file is in place whatever the folder's flush says.
      {"sync folder",
       true,
       {"sync file (target: old)", "rename .scene.sc (holding: new) to scene.scn",
        "sync folder (target: new)"},
       "new"},
  };
  for (const Case& c : cases) {
    test_support::TestMachine m;
    const fs::path target = m.Dir() / "scene.scn";
    WriteHostFile(target, "old");
    CallLog log{target, c.failing, {}};
    FileReplacement file(log.Calls());
    ASSERT_TRUE(file.Begin(target));
    ASSERT_TRUE(file.Write(std::string_view("new")));
    EXPECT_EQ(file.Commit(), c.committed) << c.failing;
    EXPECT_EQ(log.calls, c.calls) << c.failing;
    EXPECT_EQ(ReadHostFile(target), c.after) << c.failing;
    EXPECT_EQ(Entries(m.Dir()), "scene.scn ") << c.failing;
    if (!c.committed) {
      EXPECT_EQ(file.Error(), std::strerror(EIO)) << c.failing;
    }
  }
}

// Refused before anything is made, with the reason; standard output is a
// stream that needs no file at all.
TEST(FileReplacement, RefusesWhatIsNoOrdinaryFileAndStreamsStandardOutput) {
  test_support::TestMachine m;
  fs::create_directory(m.Dir() / "folder");
  ASSERT_EQ(mkfifo((m.Dir() / "pipe").c_str(), 0666), 0);
  fs::create_symlink("loop", m.Dir() / "loop");
  struct Case {
    fs::path name;
    const char* error;
  };
  const Case cases[] = {
      {m.Dir() / "folder", "a folder, not an ordinary file"},
      {m.Dir() / "pipe", "not an ordinary file"},
      {"/dev/null", "not an ordinary file"},
      {m.Dir() / "loop", std::strerror(ELOOP)},
      {m.Dir() / "no" / "such", std::strerror(ENOENT)},
  };
  for (const Case& c : cases) {
    FileReplacement file;
    EXPECT_FALSE(file.Begin(c.name)) << c.name;
    EXPECT_EQ(file.Error(), c.error) << c.name;
    EXPECT_EQ(file.Name(), c.name.string());
  }
  EXPECT_EQ(Entries(m.Dir()), "folder loop pipe ");

  // "-" is a file of that name for Begin, standard output for BeginOutput.
  FileReplacement output;
  ASSERT_TRUE(output.BeginOutput("-"));
  EXPECT_EQ(output.Name(), "standard output");
  EXPECT_EQ(output.Stream(), stdout);
  EXPECT_TRUE(output.Commit());
  EXPECT_EQ(Entries(m.Dir()), "folder loop pipe ");
}

}  // namespace
}  // namespace platform
