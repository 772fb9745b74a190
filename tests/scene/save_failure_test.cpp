// Saves that fail or are cut short: a full file system, a write the host
// refuses, and the program killed halfway through the lines. Whatever
// happens, the name holds the old file whole or the new one whole; a failure
// says "Not saved." and leaves nothing behind.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/forked_child.h"
#include "scene/save_watch.h"

namespace scene {
namespace {

namespace fs = std::filesystem;
using test_support::RunInChild;
using testing::kOldFile;

void Write(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What the folder holds besides `keep`: a temporary file left behind shows here.
std::string Others(const fs::path& dir, const std::string& keep) {
  std::string others;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename() != keep) others += entry.path().filename().string() + " ";
  }
  return others.empty() ? "nothing else" : others;
}

bool TermSignalsHeld() {
  sigset_t mask;
  return pthread_sigmask(SIG_BLOCK, nullptr, &mask) == 0 && sigismember(&mask, SIGTERM) == 1;
}

class SaveFailureTest : public testing::SaveWatch {
 protected:
  // The old file, the save's report, and then the old file's fate, what else
  // the folder holds and whether the signals a save holds were let go.
  std::string SaveOverOldFile() {
    std::string report = SaveAndWatch("old.scn");
    const std::string now = Read(At("old.scn"));
    report += now == kOldFile    ? "; old file whole"
              : now == NewFile() ? "; new file whole"
                                 : "; old file damaged";
    report += "; " + Others(machine_.Dir(), "old.scn");
    if (TermSignalsHeld()) report += "; signals still held";
    return report;
  }
};

// A file system of 8 KB (two pages) mounted over the scratch folder in a
// mount namespace of the child's own, so that it vanishes with the child.
// Needs root; elsewhere the test says why it skips.
TEST_F(SaveFailureTest, AFullFileSystemKeepsTheOldFile) {
  struct Case {
    const char* what;
    std::size_t filler;  // bytes written beside the old file first
    bool blankText;      // a short new file: it fails only at the flush
  };
  const Case cases[] = {
      {"the new file does not fit", 0, false},
      {"the disk is full already: the first flush fails", 4096, true},
  };
  for (const Case& c : cases) {
    const auto result = RunInChild([&]() -> std::string {
      if (unshare(CLONE_NEWNS) != 0)
        return std::string("skip: no mount namespace: ") + std::strerror(errno);
      if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", machine_.Dir().c_str(), "tmpfs", 0, "size=8k") != 0) {
        return std::string("skip: cannot mount a small file system: ") + std::strerror(errno);
      }
      Write(At("old.scn"), kOldFile);
      if (c.filler > 0) Write(At("filler"), std::string(c.filler, 'f'));
      if (c.blankText) state_.sceneText.Clear();
      std::string report = SaveOverOldFile();
      fs::remove(At("filler"));
      return report;
    });
    if (result.report.rfind("skip", 0) == 0) GTEST_SKIP() << result.report;
    EXPECT_EQ(result.signal, 0) << c.what;
    const std::string others = c.filler > 0 ? "filler " : "nothing else";
    EXPECT_EQ(result.report, "asked, not saved; old file whole; " + others) << c.what;
  }
}

// A write refused on the way (past the file size limit, with the signal for
// it ignored, so that the write itself fails), as any user.
TEST_F(SaveFailureTest, AWriteTheHostRefusesKeepsTheOldFile) {
  Write(At("old.scn"), kOldFile);
  const auto result = RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8192, 8192};
    setrlimit(RLIMIT_FSIZE, &limit);
    return SaveOverOldFile() + "; current file " + state_.sceneFileName;
  });
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.report,
            "asked, not saved; old file whole; nothing else; current file first.scn");
  EXPECT_EQ(Read(At("old.scn")), kOldFile);
}

// The file layer with a signal sent to the program after some lines, as a
// user's Ctrl-C or kill would come while the lines are written.
class SignalAfterLines final : public platform::DosFiles {
 public:
  SignalAfterLines(platform::DosFiles& inner, int lines, int sig)
      : inner_(inner), left_(lines), sig_(sig) {}
  bool OpenForBytes(std::string_view name) override { return inner_.OpenForBytes(name); }
  std::uint32_t FileSize() override { return inner_.FileSize(); }
  void DeleteFile(std::string_view name) override { inner_.DeleteFile(name); }
  bool OpenForReading(std::string_view name) override { return inner_.OpenForReading(name); }
  std::string ReadLine() override { return inner_.ReadLine(); }
  bool AtEnd() override { return inner_.AtEnd(); }
  bool OpenForWriting(std::string_view name) override { return inner_.OpenForWriting(name); }
  bool WriteLine(std::string_view text) override {
    if (--left_ == 0) kill(getpid(), sig_);
    return inner_.WriteLine(text);
  }
  void OpenForReadingBytes(std::string_view name) override { inner_.OpenForReadingBytes(name); }
  std::size_t ReadBytes(std::span<std::uint8_t> dest) override { return inner_.ReadBytes(dest); }
  bool CloseFile() override { return inner_.CloseFile(); }

 private:
  platform::DosFiles& inner_;
  int left_;
  int sig_;
};

TEST_F(SaveFailureTest, ASaveKilledHalfwayLeavesTheOldFileOrTheNewOneWhole) {
  struct Case {
    int sig;
    const char* after;  // the file under the name once the program has ended
  };
  // A request to end waits for the save to finish; SIGKILL cannot wait, and
  // then the old file is still there.
  const Case cases[] = {
      {SIGKILL, "old"}, {SIGTERM, "new"}, {SIGINT, "new"}, {SIGHUP, "new"}, {SIGQUIT, "new"},
  };
  for (const Case& c : cases) {
    Write(At("old.scn"), kOldFile);
    const auto result = RunInChild([&] {
      SignalAfterLines files(state_.machine.files, 128, c.sig);
      platform::Machine m{state_.machine.video,
                          state_.machine.ports,
                          state_.machine.keyboard,
                          state_.machine.mouse,
                          files,
                          state_.machine.memory};
      ThenKey('y');
      SaveScene(m, state_.tables, state_.sceneText, state_.sceneFileName, "old.scn");
      return std::string("the save ended and the program went on");
    });
    EXPECT_EQ(result.signal, c.sig) << strsignal(c.sig) << ": " << result.report;
    const std::string now = Read(At("old.scn"));
    EXPECT_EQ(now == kOldFile    ? "old"
              : now == NewFile() ? "new"
                                 : "damaged",
              std::string(c.after))
        << strsignal(c.sig);
    if (std::string(c.after) == "new") {
      EXPECT_EQ(Others(machine_.Dir(), "old.scn"), "nothing else") << strsignal(c.sig);
    }
    for (const auto& entry : fs::directory_iterator(machine_.Dir())) fs::remove(entry.path());
  }
}

// The kernel itself stops the program in the middle of a write (the file size
// limit's signal, left at its default): the old file is whole.
TEST_F(SaveFailureTest, AProgramStoppedInsideAWriteKeepsTheOldFile) {
  Write(At("old.scn"), kOldFile);
  const auto result = RunInChild([&] {
    const rlimit limit{8192, 8192};
    setrlimit(RLIMIT_FSIZE, &limit);
    return SaveAndWatch("old.scn");
  });
  EXPECT_EQ(result.signal, SIGXFSZ) << result.report;
  EXPECT_EQ(Read(At("old.scn")), kOldFile);
}

}  // namespace
}  // namespace scene
