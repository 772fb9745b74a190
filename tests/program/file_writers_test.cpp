// Every file the program and the tool write, against every kind of thing a
// name can reach, run as a user runs them: the old file's bytes before and
// after, the message and the status. Then what a run must survive: a signal
// mid-export or mid-animation, two exports to one name at once, a working folder deleted under
// it, input made to grow without end, and scene bytes that would drive the
// terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/png_image.h"
#include "common/sanitizer.h"
#include "common/test_machine.h"
#include "platform/end_signals.h"
#include "platform/worker_threads.h"

namespace {

namespace fs = std::filesystem;

using test_support::kAddressSanitizer;

using test_support::ReadHostFile;
using test_support::WriteHostFile;

// A process of the program or the tool, started as a shell would start it,
// with what must be set up in the child before it runs (a limit, a folder);
// its standard output and error go to files beside the test's folder.
class Child {
 public:
  Child(const fs::path& exe, const std::vector<std::string>& args, const fs::path& dir,
        const std::function<void()>& setup = {})
      : out_(dir.parent_path() / (dir.filename().string() + ".out")),
        err_(dir.parent_path() / (dir.filename().string() + ".err")) {
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(120);
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      const int in = open("/dev/null", O_RDONLY);
      const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0) _exit(121);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      if (setup) setup();
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      // The child gets the signals as a shell would give them.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      Wait();
    }
    std::error_code ec;
    fs::remove(out_, ec);
    fs::remove(err_, ec);
  }
  pid_t Pid() const { return pid_; }
  // "status N" or "signal N", once the child has ended.
  std::string Wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    waited_ = true;
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(WEXITSTATUS(status));
  }
  std::string Output() const { return ReadHostFile(out_); }
  std::string Errors() const { return ReadHostFile(err_); }

 private:
  fs::path out_, err_;
  pid_t pid_ = -1;
  bool waited_ = false;
};

constexpr const char* kScene =
    "sphere\r\nposition 0 0 20\r\nradius 5\r\ncolor 31 20 10\r\nend\r\n"
    "light\r\nposition -10 10 0\r\ncolor 31 63 31\r\nend\r\n";
constexpr std::string_view kOld = "the old file, whole";
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// What the folder holds besides the files a row made: a temporary left
// behind shows here.
std::string Leftovers(const fs::path& dir) {
  std::string left;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.front() == '.') left += name + " ";
  }
  return left;
}

// The kind of a name, links not followed, and for a file what it holds:
// "old", "new" (the signature of the writer's format) or "other".
std::string Describe(const fs::path& p, std::string_view signature) {
  struct stat st {};
  if (lstat(p.c_str(), &st) != 0) return "missing";
  if (S_ISLNK(st.st_mode)) return "link";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISCHR(st.st_mode)) return "device";
  if (!S_ISREG(st.st_mode)) return "other";
  const std::string bytes = ReadHostFile(p);
  if (bytes == kOld) return "old";
  if (bytes.rfind(signature, 0) == 0) return "new";
  return "other (" + std::to_string(bytes.size()) + " bytes)";
}

// One writer: how to make it write to `name` in a folder holding the scene
// ("s.scn"), a texture picture ("in.png") and a texture ("in.bsv").
struct Writer {
  const char* what;
  fs::path exe;
  std::function<std::vector<std::string>(const fs::path& dir, const std::string& name)> args;
  std::string_view signature;  // how its output starts
  int refusedStatus;           // a name that is no ordinary file
  int failedStatus;            // a write that fails
};

std::vector<Writer> Writers() {
  const auto bsv = std::string_view("\xfd\0\0\0\0\0\x60", 7);
  return {
      {"--export", RETRORAY_EXECUTABLE,
       [](const fs::path&, const std::string& n) {
         return std::vector<std::string>{"--export", n, "--size", "320x240", "s.scn"};
       },
       kPngSignature, 2, 2},
      {"--screenshot", RETRORAY_EXECUTABLE,
       [](const fs::path&, const std::string& n) {
         return std::vector<std::string>{"--headless", "--screenshot", n, "s.scn", "nogui"};
       },
       kPngSignature, 2, 2},
      {"the screenshot step", RETRORAY_EXECUTABLE,
       [](const fs::path& d, const std::string& n) {
         WriteHostFile(d / "step.txt", "screenshot " + n + "\nkey Esc\n");
         return std::vector<std::string>{"--headless", "--script", "step.txt", "s.scn"};
       },
       kPngSignature, 2, 2},
      {"bsvtool topng", RETRORAY_BSVTOOL,
       [](const fs::path&, const std::string& n) {
         return std::vector<std::string>{"topng", "in.bsv", n};
       },
       kPngSignature, 2, 1},
      {"bsvtool texture", RETRORAY_BSVTOOL,
       [](const fs::path&, const std::string& n) {
         return std::vector<std::string>{"texture", "in.png", n};
       },
       bsv, 2, 1},
  };
}

struct Kind {
  const char* what;
  // Makes the name in `dir`; a reason to skip the row when it cannot.
  std::function<std::string(const fs::path& dir)> make;
  const char* name;
  std::function<void()> limit;  // set in the child, or nothing
  // What the run gives: 0 (written), 'r' (refused), 'f' (the write failed).
  char outcome;
  const char* message;  // part of the one line on standard error
  std::vector<std::pair<const char*, const char*>> after;
};

std::vector<Kind> Kinds() {
  const auto old = [](const char* name) {
    return [name](const fs::path& d) {
      WriteHostFile(d / name, kOld);
      return std::string();
    };
  };
  const auto nothing = [](const fs::path&) { return std::string(); };
  return {
      {"an ordinary file", old("out"), "out", {}, 0, "", {{"out", "new"}}},
      {"a new name", nothing, "out", {}, 0, "", {{"out", "new"}}},
      {"a link to a file",
       [](const fs::path& d) {
         WriteHostFile(d / "target", kOld);
         fs::create_symlink("target", d / "out");
         return std::string();
       },
       "out",
       {},
       0,
       "",
       {{"out", "link"}, {"target", "new"}}},
      {"a dangling link",
       [](const fs::path& d) {
         fs::create_symlink("made", d / "out");
         return std::string();
       },
       "out",
       {},
       0,
       "",
       {{"out", "link"}, {"made", "new"}}},
      {"a FIFO with no reader",
       [](const fs::path& d) {
         return mkfifo((d / "out").c_str(), 0666) == 0 ? "" : "no FIFO here";
       },
       "out",
       {},
       'r',
       "out: not an ordinary file",
       {{"out", "fifo"}}},
      {"a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "out");
         return std::string();
       },
       "out",
       {},
       'r',
       "out: a folder, not an ordinary file",
       {{"out", "folder"}}},
      {"a device node of its own",
       [](const fs::path& d) {
         return mknod((d / "out").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 ? ""
                                                                               : "mknod needs root";
       },
       "out",
       {},
       'r',
       "out: not an ordinary file",
       {{"out", "device"}}},
      {"the system's full device",
       nothing,
       "/dev/full",
       {},
       'r',
       "/dev/full: not an ordinary file",
       {}},
      {"an ordinary file past the file size limit",
       old("out"),
       "out",
       [] {
         const rlimit limit{512, 512};
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       'f',
       "out: File too large",
       {{"out", "old"}}},
  };
}

TEST(FileWriters, EveryWriterReplacesOnlyOrdinaryFilesAndKeepsTheOldOneOnFailure) {
  std::vector<std::string> skipped;
  for (const Writer& w : Writers()) {
    for (const Kind& k : Kinds()) {
      test_support::TestMachine m;
      const fs::path d = m.Dir();
      WriteHostFile(d / "s.scn", kScene);
      fs::copy_file(test_support::BuildDataDir() / "marble.bsv", d / "in.bsv");
      if (const std::string skip = k.make(d); !skip.empty()) {
        skipped.push_back(std::string(w.what) + ", " + k.what + ": " + skip);
        continue;
      }
      const std::vector<std::string> args = w.args(d, k.name);
      if (std::string(w.what) == "bsvtool texture") {
        Child png(RETRORAY_BSVTOOL, {"topng", "in.bsv", "in.png"}, d);
        ASSERT_EQ(png.Wait(), "status 0");
      }
      Child run(w.exe, args, d, k.limit);
      const std::string row = std::string(w.what) + ", " + k.what;
      const std::string ended = run.Wait();
      const int status = k.outcome == 0 ? 0 : k.outcome == 'r' ? w.refusedStatus : w.failedStatus;
      EXPECT_EQ(ended, "status " + std::to_string(status)) << row << ": " << run.Errors();
      if (k.outcome != 0) {
        EXPECT_NE(run.Errors().find(k.message), std::string::npos) << row << ": " << run.Errors();
      }
      for (const auto& [entry, expected] : k.after) {
        EXPECT_EQ(Describe(d / entry, w.signature), expected) << row << ": " << entry;
      }
      EXPECT_EQ(Leftovers(d), "") << row;
    }
  }
  if (!skipped.empty()) {
    std::string all;
    for (const auto& s : skipped) all += "\n  " + s;
    GTEST_SKIP() << "rows that cannot be set up here:" << all;
  }
}

// strace, where it is installed and may trace here; empty otherwise.
fs::path UsableStrace(const fs::path& dir) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path strace = fs::path(folder) / "strace";
    if (access(strace.c_str(), X_OK) != 0) continue;
    Child probe(strace, {"-qq", "-o", "/dev/null", "--", "/bin/true"}, dir);
    return probe.Wait() == "status 0" ? strace : fs::path();
  }
  return {};
}

// The calls of a traced run that flush or rename an entry of `dir`, the
// paths made absolute: "sync PATH", "rename FROM TO". strace -y names each
// descriptor's file after it, a rename's names are as the program gave
// them, relative to its working folder `dir`.
std::vector<std::string> SyncsAndRenames(const std::string& log, const fs::path& dir) {
  std::vector<std::string> calls;
  std::istringstream lines(log);
  const std::string inside = dir.string() + "/";
  const auto absolute = [&](const std::string& name) {
    return (fs::path(name).is_absolute() ? fs::path(name) : dir / name).lexically_normal().string();
  };
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" = 0") == std::string::npos) continue;  // a call that failed
    std::smatch m;
    if (std::regex_search(line, m, std::regex(R"re(\b(fsync|fdatasync)\(\d+<([^>]*)>\))re"))) {
      const std::string path = m[2];
      if (path == dir.string() || path.rfind(inside, 0) == 0) calls.push_back("sync " + path);
    } else if (std::regex_search(
                   line, m,
                   std::regex(
                       R"re(\brename(at2?)?\(([^,]*, )?"([^"]*)", ([^,]*, )?"([^"]*)")re"))) {
      const std::string from = absolute(m[3]), to = absolute(m[5]);
      if (to.rfind(inside, 0) == 0) calls.push_back("rename " + from + " " + to);
    }
  }
  return calls;
}

// Every writer as the user runs it, traced: the new file is flushed to the
// disk under its temporary name, renamed over the old one, and then the
// folder is flushed, so the new name survives a power cut.
TEST(FileWriters, EveryWriterFlushesTheFileBeforeTheRenameAndTheFolderAfter) {
  test_support::TestMachine m;
  const fs::path strace = UsableStrace(m.Dir());
  if (strace.empty()) GTEST_SKIP() << "no strace that may trace here";
  // The leak checker cannot run in a traced process: the traced writers run
  // without it (the rest of the suite still checks them for leaks).
  const char* asan = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
  for (const Writer& w : Writers()) {
    test_support::TestMachine run;
    const fs::path d = fs::canonical(run.Dir());
    WriteHostFile(d / "s.scn", kScene);
    fs::copy_file(test_support::BuildDataDir() / "marble.bsv", d / "in.bsv");
    WriteHostFile(d / "out", kOld);
    if (std::string(w.what) == "bsvtool texture") {
      Child png(RETRORAY_BSVTOOL, {"topng", "in.bsv", "in.png"}, d);
      ASSERT_EQ(png.Wait(), "status 0");
    }
    const fs::path log = d.parent_path() / (d.filename().string() + ".trace");
    std::vector<std::string> args{"-f",
                                  "-qq",
                                  "-y",
                                  "-o",
                                  log.string(),
                                  "-e",
                                  "trace=fsync,fdatasync,rename,renameat,renameat2",
                                  "--",
                                  w.exe.string()};
    for (const std::string& a : w.args(d, "out")) args.push_back(a);
    Child traced(strace, args, d);
    EXPECT_EQ(traced.Wait(), "status 0") << w.what << ": " << traced.Errors();
    const std::vector<std::string> calls = SyncsAndRenames(ReadHostFile(log), d);
    fs::remove(log);
    EXPECT_EQ(Describe(d / "out", w.signature), "new") << w.what;
    ASSERT_EQ(calls.size(), 3u) << w.what << ": " << ::testing::PrintToString(calls);
    const std::string temporary = calls[0].substr(5);
    EXPECT_EQ(calls[0].rfind("sync " + (d / ".out.").string(), 0), 0u)
        << w.what << ": " << calls[0];
    EXPECT_EQ(calls[1], "rename " + temporary + " " + (d / "out").string()) << w.what;
    EXPECT_EQ(calls[2], "sync " + d.string()) << w.what;
  }
}

// The cases only some writers have: an export that stops (a texture that is
// missing) and an output that is one of the run's inputs, under another
// spelling or through a link.
TEST(FileWriters, AFailedOrSelfOverwritingExportKeepsEveryFile) {
  test_support::TestMachine m;
  const fs::path d = m.Dir();
  WriteHostFile(d / "mine.scn", kScene);
  WriteHostFile(d / "tex.scn", "sphere\r\nradius 5\r\ntexture nosuch\r\nend\r\n");
  WriteHostFile(d / "old.png", kOld);
  fs::create_symlink("mine.scn", d / "alias.png");
  WriteHostFile(d / "run.txt", "key Esc\n");
  // A script's own screenshot steps over the scene and over the script.
  constexpr const char* kShot = "screenshot ./mine.scn\nkey Esc\n";
  constexpr const char* kSelf = "# a picture of the editor\nscreenshot self.txt\nkey Esc\n";
  WriteHostFile(d / "shot.txt", kShot);
  WriteHostFile(d / "self.txt", kSelf);
  struct Case {
    std::vector<std::string> args;
    const char* ended;
    const char* message;
  };
  const Case cases[] = {
      {{"--export", "old.png", "tex.scn"}, "status 1", "File not found: nosuch.bsv"},
      {{"--export", "mine.scn", "mine.scn"}, "status 2", "mine.scn: is the scene file"},
      {{"--export", "./mine.scn", "MINE.SCN"}, "status 2", "./mine.scn: is the scene file"},
      {{"--export", "alias.png", "mine.scn"}, "status 2", "alias.png: is the scene file"},
      {{"--headless", "--screenshot", "mine.scn", "mine.scn", "nogui"},
       "status 2",
       "mine.scn: is the scene file"},
      {{"--headless", "--script", "run.txt", "--screenshot", "./run.txt"},
       "status 2",
       "./run.txt: is the script"},
      {{"--headless", "--script", "shot.txt", "mine.scn"},
       "status 2",
       "script line 1: ./mine.scn: is the scene file"},
      {{"--headless", "--script", "self.txt"},
       "status 2",
       "script line 2: self.txt: is the script"},
  };
  for (const Case& c : cases) {
    Child run(RETRORAY_EXECUTABLE, c.args, d);
    EXPECT_EQ(run.Wait(), c.ended) << c.args[1];
    EXPECT_NE(run.Errors().find(c.message), std::string::npos) << c.args[1] << ": " << run.Errors();
    EXPECT_EQ(ReadHostFile(d / "mine.scn"), kScene) << c.args[1];
    EXPECT_EQ(ReadHostFile(d / "old.png"), kOld) << c.args[1];
    EXPECT_EQ(ReadHostFile(d / "run.txt"), "key Esc\n") << c.args[1];
    EXPECT_EQ(ReadHostFile(d / "shot.txt"), kShot) << c.args[1];
    EXPECT_EQ(ReadHostFile(d / "self.txt"), kSelf) << c.args[1];
  }
  EXPECT_EQ(Leftovers(d), "");
}

// Standard output is written as a stream; a reader that goes away is said in
// one line, not a silent death by SIGPIPE.
TEST(FileWriters, StandardOutputIsAStreamAndAClosedPipeIsSaid) {
  test_support::TestMachine m;
  WriteHostFile(m.Dir() / "s.scn", kScene);
  {
    Child run(RETRORAY_EXECUTABLE, {"--export", "-", "--size", "64x48", "s.scn"}, m.Dir());
    EXPECT_EQ(run.Wait(), "status 0") << run.Errors();
    const std::string png = run.Output();
    EXPECT_EQ(png.rfind(kPngSignature, 0), 0u);
    WriteHostFile(m.Dir() / "out.png", png);
    const auto image = test_support::ReadPng(m.Dir() / "out.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 64);
  }
  // A pipe with no reader at all: "-" writes to it and says it broke;
  // /dev/stdout names the pipe, which is no file to replace.
  const std::pair<const char*, const char*> closedPipe[] = {
      {"-", "retroray: standard output: Broken pipe\n"},
      {"/dev/stdout", "retroray: /dev/stdout: not an ordinary file\n"},
  };
  for (const auto& [name, errors] : closedPipe) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    Child run(RETRORAY_EXECUTABLE, {"--export", name, "--size", "640x480", "s.scn"}, m.Dir(),
              [w = fds[1]] { dup2(w, 1); });
    close(fds[1]);
    EXPECT_EQ(run.Wait(), "status 2") << name;
    EXPECT_EQ(run.Errors(), errors);
  }
}

// Waits until `dir` holds a temporary file (a name starting with a point):
// the export has opened its picture and is tracing and writing its rows.
bool AwaitTemporary(const fs::path& dir) {
  for (int i = 0; i < 2000; ++i) {
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename().string().front() == '.') return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(FileWriters, ASignalMidExportEndsTheRunByItAndKeepsTheOldPicture) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    test_support::TestMachine m;
    WriteHostFile(m.Dir() / "s.scn", kScene);
    WriteHostFile(m.Dir() / "big.png", kOld);
    // Large enough to take seconds on any machine: the signal comes while
    // the rows are written.
    Child run(RETRORAY_EXECUTABLE,
              {"--export", "big.png", "--size", "16000x12000", "--samples", "2", "s.scn"}, m.Dir());
    ASSERT_TRUE(AwaitTemporary(m.Dir())) << "no temporary file appeared";
    kill(run.Pid(), sig);
    EXPECT_EQ(run.Wait(), "signal " + std::to_string(sig));
    EXPECT_EQ(ReadHostFile(m.Dir() / "big.png"), kOld) << sig;
    EXPECT_EQ(Leftovers(m.Dir()), "") << sig;
  }
}

// An animation stopped by a signal ends by it: every frame it finished is
// whole in its place, the frame under way leaves nothing, and a WebP, written
// only at the end, leaves no file at all.
TEST(FileWriters, ASignalMidAnimationKeepsTheFinishedFramesWhole) {
  test_support::TestMachine m;
  WriteHostFile(m.Dir() / "s.scn", kScene);
  // A thousand frames take far longer than the test waits.
  const std::vector<std::string> common = {"--size", "400x300", "--turntable", "1000", "--camera",
                                           "0",      "0",       "5",           "0",    "0"};
  std::vector<std::string> args = common;
  args.insert(args.end(), {"--export", "f%d.png", "s.scn"});
  {
    Child run(RETRORAY_EXECUTABLE, args, m.Dir());
    // Two frames done, and the next one's temporary file there.
    for (int i = 0; i < 2000 && !fs::exists(m.Dir() / "f1.png"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(AwaitTemporary(m.Dir())) << "no frame was under way";
    kill(run.Pid(), SIGINT);
    EXPECT_EQ(run.Wait(), "signal " + std::to_string(SIGINT));
  }
  EXPECT_EQ(Leftovers(m.Dir()), "");
  int frames = 0;
  while (fs::exists(m.Dir() / ("f" + std::to_string(frames) + ".png"))) ++frames;
  ASSERT_GE(frames, 2);
  int files = 0;
  for (const auto& e : fs::directory_iterator(m.Dir())) files += e.path().extension() == ".png";
  EXPECT_EQ(files, frames) << "the frames finished are 0 to " << frames - 1 << ", with no gap";
  // The first and the last finished frame, against the same frames made apart.
  for (const int f : {0, frames - 1}) {
    const std::string frame = std::to_string(f);
    args = common;
    args.insert(args.end(), {"--frames", frame, "--export", "again%d.png", "s.scn"});
    Child again(RETRORAY_EXECUTABLE, args, m.Dir());
    ASSERT_EQ(again.Wait(), "status 0") << again.Errors();
    const auto kept = test_support::ReadPng(m.Dir() / ("f" + frame + ".png"));
    const auto fresh = test_support::ReadPng(m.Dir() / ("again" + frame + ".png"));
    ASSERT_TRUE(kept) << "frame " << f << " is no whole PNG";
    ASSERT_TRUE(fresh);
    EXPECT_EQ(kept->rgb, fresh->rgb) << "frame " << f;
  }

  args = common;
  args.insert(args.end(), {"--export", "turn.webp", "s.scn"});
  Child webp(RETRORAY_EXECUTABLE, args, m.Dir());
  ASSERT_TRUE(AwaitTemporary(m.Dir()));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a few frames in
  kill(webp.Pid(), SIGTERM);
  EXPECT_EQ(webp.Wait(), "signal " + std::to_string(SIGTERM));
  EXPECT_FALSE(fs::exists(m.Dir() / "turn.webp"));
  EXPECT_EQ(Leftovers(m.Dir()), "");
}

// The helper threads take no signal of their own: a save that an end signal
// interrupts, with helpers started beforehand and busy, ends the program by
// that signal with the old file whole and the temporary gone.
TEST(FileWriters, ASignalMidSaveWithHelpersRunningKeepsTheOldFile) {
  for (const int sig : {SIGINT, SIGTERM}) {
    test_support::TestMachine m;
    const fs::path target = m.Dir() / "scene.scn";
    WriteHostFile(target, kOld);
    const pid_t pid = fork();
    if (pid == 0) {
      platform::EndSignals::Watch();
      platform::WorkerThreads::Shared().Reserve(4);
      std::atomic<bool> stop{false};
      platform::WorkerThreads::Run busy = platform::WorkerThreads::Shared().Start(4, [&](int) {
        while (!stop) {
        }
      });
      // The moment is certain: the signal comes while the file is flushed.
      platform::FileReplacement file(
          {[sig](int fd) {
             kill(getpid(), sig);
             std::this_thread::sleep_for(std::chrono::seconds(5));
             return fsync(fd);
           },
           [](const char* from, const char* to) { return std::rename(from, to); }});
      if (!file.Begin(target) || !file.Write(std::string_view("new"))) _exit(3);
      file.Commit();
      _exit(4);  // the signal should have ended the program by now
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
        << "status " << status << " for signal " << sig;
    EXPECT_EQ(ReadHostFile(target), kOld);
    EXPECT_EQ(Leftovers(m.Dir()), "");
  }
}

TEST(FileWriters, TwoExportsToOneNameLeaveOneWholePicture) {
  test_support::TestMachine m;
  WriteHostFile(m.Dir() / "s.scn", kScene);
  // The two pictures differ, so the one in place says which rename won.
  for (int round = 0; round < 4; ++round) {
    Child a(RETRORAY_EXECUTABLE, {"--export", "out.png", "--size", "800x600", "s.scn"}, m.Dir());
    Child b(RETRORAY_EXECUTABLE, {"--export", "out.png", "--size", "600x800", "s.scn"}, m.Dir());
    EXPECT_EQ(a.Wait(), "status 0") << a.Errors();
    EXPECT_EQ(b.Wait(), "status 0") << b.Errors();
    const auto image = test_support::ReadPng(m.Dir() / "out.png");
    ASSERT_TRUE(image) << "round " << round << ": not a whole PNG";
    EXPECT_TRUE(image->width == 800 ? image->height == 600
                                    : image->width == 600 && image->height == 800)
        << round << ": " << image->width << "x" << image->height;
    EXPECT_EQ(Leftovers(m.Dir()), "") << round;
  }
}

// Started in a folder that is gone by the time it runs: with --dir the run
// goes on, without it the run is refused in one line.
TEST(FileWriters, AWorkingFolderDeletedUnderTheProgram) {
  test_support::TestMachine m;
  const fs::path scenes = m.Dir() / "scenes";
  fs::create_directory(scenes);
  WriteHostFile(scenes / "s.scn", "sphere\r\nradius 5\r\npositon 0 0 20\r\nend\r\n");
  const fs::path gone = m.Dir() / "gone";
  struct Case {
    std::vector<std::string> args;
    const char* ended;
    const char* errors;
  };
  const std::string out = (m.Dir() / "out.png").string();
  const Case cases[] = {
      {{"--headless", "--dir", scenes.string(), "--screenshot", out, "s.scn", "nogui"},
       "status 0",
       "(did you mean \"position\"?)"},
      {{"--export", out, "--dir", scenes.string(), "s.scn"}, "status 0", "s.scn:3: warning"},
      {{"--headless", "--screenshot", out, "s.scn", "nogui"},
       "status 2",
       "retroray: the working folder is gone: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    fs::create_directory(gone);
    Child run(RETRORAY_EXECUTABLE, c.args, gone, [&gone] { rmdir(gone.c_str()); });
    EXPECT_EQ(run.Wait(), c.ended) << c.args[0] << ": " << run.Errors();
    EXPECT_NE(run.Errors().find(c.errors), std::string::npos) << run.Errors();
  }
}

// Input made to grow without end, under a memory limit far below what
// reading it whole would take: refused in one line, never an abort. (The
// address sanitizer's shadow memory does not fit such a limit; there the
// limit is left out and the refusal still checked.)
TEST(FileWriters, EndlessInputIsRefusedWithinAMemoryLimit) {
  test_support::TestMachine m;
  const auto limit = [] {
    if (kAddressSanitizer) return;
    const rlimit memory{512 << 20, 512 << 20};
    setrlimit(RLIMIT_AS, &memory);
  };
  struct Case {
    fs::path exe;
    std::vector<std::string> args;
    const char* ended;
    std::string errors;
  };
  // A script near the limit, ten million steps, whose first step ends the
  // run (a screenshot onto a folder): it is held in about its own size.
  {
    std::ofstream many(m.Dir() / "many.txt", std::ios::binary);
    many << "screenshot " << m.Dir().string() << "\n";
    const std::string steps = [] {
      std::string block;
      for (int i = 0; i < 100000; ++i) block += "key a\n";
      return block;
    }();
    for (int i = 0; i < 100; ++i) many << steps;
  }
  const Case cases[] = {
      {RETRORAY_EXECUTABLE,
       {"--headless", "--script", "/dev/zero"},
       "status 2",
       "retroray: /dev/zero:1: line longer than 1 MB\n"},
      {RETRORAY_EXECUTABLE,
       {"--headless", "--script", "many.txt"},
       "status 2",
       "retroray: script line 1: screenshot not saved: " + m.Dir().string() +
           ": a folder, not an ordinary file\n"},
      {RETRORAY_BSVTOOL,
       {"topng", "/dev/zero", "out.png"},
       "status 2",
       "bsvtool: /dev/zero: not an ordinary file\n"},
      {RETRORAY_BSVTOOL,
       {"texture", "/dev/zero", "out.bsv"},
       "status 2",
       "bsvtool: /dev/zero: not an ordinary file\n"},
  };
  for (const Case& c : cases) {
    Child run(c.exe, c.args, m.Dir(), limit);
    EXPECT_EQ(run.Wait(), c.ended) << c.args[1];
    EXPECT_EQ(run.Errors(), c.errors);
  }
  // A .bsv of any size is read only as far as its format reaches.
  {
    std::ofstream big(m.Dir() / "big.bsv", std::ios::binary);
    const std::string head = ReadHostFile(test_support::BuildDataDir() / "marble.bsv");
    big.write(head.data(), static_cast<std::streamsize>(head.size()));
    big.seekp(1 << 30);
    big.put('x');
  }
  Child run(RETRORAY_BSVTOOL, {"topng", "big.bsv", "out.png"}, m.Dir(), limit);
  EXPECT_EQ(run.Wait(), "status 0") << run.Errors();
}

// Every byte that is not printable ASCII reaches the terminal escaped: a
// title change, colours, a bell and a NUL from the scene text, and a line's
// real length however long it is.
TEST(FileWriters, SceneBytesReachTheTerminalEscaped) {
  test_support::TestMachine m;
  constexpr char kEscapes[] = "sphere\r\n\x1b]0;owned\x07\x1b[31m 1\r\nradi\0us 5\r\nend\r\n";
  WriteHostFile(m.Dir() / "esc.scn",
                std::string(kEscapes, sizeof kEscapes - 1) + std::string(40000, 'x') + "\r\n");
  Child run(RETRORAY_EXECUTABLE, {"--check", "esc.scn"}, m.Dir());
  EXPECT_EQ(run.Wait(), "status 1");
  const std::string errors = run.Errors();
  for (const char c : errors) {
    const auto u = static_cast<unsigned char>(c);
    ASSERT_TRUE(c == '\n' || (u >= 32 && u < 127)) << "byte " << int(u) << " in " << errors;
  }
  EXPECT_NE(errors.find("\"\\x1b]0;owned\\x07\\x1b[31m\""), std::string::npos) << errors;
  EXPECT_NE(errors.find("\"radi\\0us\""), std::string::npos) << errors;
  EXPECT_NE(errors.find("esc.scn:5: warning: line of 40000 characters"), std::string::npos)
      << errors;
}

}  // namespace
