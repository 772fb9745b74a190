// Child processes through posix_spawn. The output is caught in unlinked
// temporary files rather than pipes: the child can write any amount without
// the parent reading alongside, and nothing is left in the test's directory.
#include "common/run_process.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

// RunProcess builds the argument and environment strings, redirects the child's three standard
// streams, starts it and waits for it before reading anything back. The child writes into the
// CaptureFile objects through duplicated descriptors, so their contents are taken only after the
// wait. A failed start comes back as a result with the reason in `output`, whereas a capture file
// that cannot be made throws.
extern char** environ;

namespace test_support {
namespace {

// A file open for reading and writing that no name leads to.
class CaptureFile {
 public:
  CaptureFile() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "retroray-output-XXXXXX").string();
    // mkostemp writes the chosen name over the Xs in place, so `pattern` must be writable, and
    // unlink then uses the finished name. O_CLOEXEC closes this descriptor in the child, while the
    // copies dup2 makes as 1 and 2 stay open.
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot create a file for a child's output");
    unlink(pattern.c_str());
  }
  ~CaptureFile() { close(fd_); }
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  int Fd() const { return fd_; }
  // The child's copies share this descriptor's file offset, which its writes leave at the end.
  // pread takes its own position, so reading starts at 0 without a seek. An error other than EINTR
  // ends the text at what was read so far.
  std::string Contents() const {
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
      const ssize_t n = pread(fd_, buffer, sizeof buffer, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
      at += n;
    }
    return text;
  }

 private:
  int fd_ = -1;
};

bool IsDisplayVariable(std::string_view entry) {
  return entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
         entry.starts_with("SDL_VIDEODRIVER=");
}

// The test's environment as the options change it.
std::vector<std::string> ChildEnvironment(const ProcessOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (!options.keepDisplay && IsDisplayVariable(entry)) continue;
    // Names are compared with their '=' included: FOO=1 drops an inherited FOO=2 but leaves
    // FOOBAR=2.
    const bool replaced = std::any_of(
        options.environment.begin(), options.environment.end(), [&](const std::string& mine) {
          const std::string name = mine.substr(0, mine.find('=')) + "=";
          return entry.starts_with(name);
        });
    if (!replaced) env.emplace_back(entry);
  }
  env.insert(env.end(), options.environment.begin(), options.environment.end());
  return env;
}

// The pointers borrow the strings' own buffers, so `strings` must stay alive and unchanged until
// the spawn is done. The null ends the list, as posix_spawn requires.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ProcessResult RunProcess(const std::filesystem::path& executable,
                         const std::vector<std::string>& args, const std::filesystem::path& dir,
                         const ProcessOptions& options) {
  // Absolute, so that the change of directory in the child cannot change
  // which file is run.
  std::vector<std::string> argStrings = {std::filesystem::absolute(executable).string()};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv = Pointers(argStrings);
  std::vector<std::string> envStrings = ChildEnvironment(options);
  std::vector<char*> envp = Pointers(envStrings);

  const CaptureFile out;
  const CaptureFile err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.Fd(), 1);
  // Merged, 1 and 2 share one open file and so one offset: each write lands after the last instead
  // of over it.
  posix_spawn_file_actions_adddup2(&actions, options.mergeErrors ? out.Fd() : err.Fd(), 2);

  ProcessResult result;
  pid_t pid = 0;
  // posix_spawn returns its error number, so strerror takes `spawned` and not errno.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.output = "cannot start " + argStrings[0] + ": " + std::strerror(spawned);
    return result;
  }
  int wstatus = 0;
  pid_t waited = 0;
  do {
    waited = waitpid(pid, &wstatus, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited == pid && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  result.output = out.Contents();
  if (!options.mergeErrors) result.errors = err.Contents();
  return result;
}

}  // namespace test_support
