// Forked children: the report goes back through a pipe, the exit status and
// the signal through waitpid.
#include "common/forked_child.h"

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/program_end.h"

namespace test_support {
namespace {

// Runs a function in a forked child and brings its text back to the parent. The child writes one
// report into a pipe and leaves by _exit; the parent reads until end of file, and only then reaps
// the child, so a report larger than the pipe holds cannot leave both waiting on each other. Short
// writes are resumed where they stopped.
void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

[[noreturn]] void ChildMain(int out, const std::function<std::string()>& body,
                            const ChildOptions& options) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  // A timeoutSeconds of 0 sets no alarm, so the child then has no time limit.
  alarm(options.timeoutSeconds);
  if (options.asOrdinaryUser && geteuid() == 0) {
    // Groups and gid go first: once setuid has given up root, the process may no longer change
    // them.
    if (setgroups(0, nullptr) != 0 || setgid(kOrdinaryUserId) != 0 ||
        setuid(kOrdinaryUserId) != 0) {
      WriteAll(out, "cannot give up root");
      _exit(90);
    }
  }
  std::string report;
  try {
    report = body();
  } catch (const platform::ProgramEnd& end) {
    report = "ended " + std::to_string(end.status);
  } catch (const std::exception& e) {
    report = std::string("exception: ") + e.what();
  }
  WriteAll(out, report);
  close(out);
  // No destructors, no exit handlers, no sanitizer leak report: the parent
  // owns everything the copy holds.
  _exit(0);
}

}  // namespace

ChildResult RunInChild(const std::function<std::string()>& body, const ChildOptions& options) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    close(fds[0]);
    ChildMain(fds[1], body, options);
  }
  // The parent's copy of the write end must go, or read would never see end of file.
  close(fds[1]);
  ChildResult result;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.report.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("cannot wait for the child");
  }
  // A child ended by SIGALRM keeps status -1 and gets signal 14 on Linux.
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  return result;
}

bool RunningAsRoot() { return geteuid() == 0; }

}  // namespace test_support
