// Running a piece of a test in a forked copy of the test process: for what
// must not happen in the test process itself (giving up root, a private
// mount, a resource limit, being killed), or may hang (a FIFO opened for
// good), with the child's own report handed back as text.
#pragma once

#include <functional>
#include <string>

namespace test_support {

struct ChildOptions {
  // When the tests run as root, the child becomes the user "nobody" before
  // the body runs, so that file permissions hold for it as for any user.
  bool asOrdinaryUser = false;
  // A child still running then is ended by SIGALRM: a hang fails the test
  // instead of stalling the suite.
  unsigned timeoutSeconds = 20;
};

struct ChildResult {
  std::string report;  // what the body returned; empty when it never returned
  int status = -1;     // the exit status; -1 when a signal ended the child
  int signal = 0;      // the signal that ended it, or 0
};

// Runs `body` in a child process and waits for it. A ProgramEnd thrown by the
// body is reported as "ended N". No core file is written.
ChildResult RunInChild(const std::function<std::string()>& body, const ChildOptions& options = {});

// True when the process runs as root (and so ignores file permissions).
bool RunningAsRoot();

// The uid and gid a child with asOrdinaryUser runs as when the tests run as
// root.
constexpr unsigned kOrdinaryUserId = 65534;

}  // namespace test_support
