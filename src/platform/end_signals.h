// Ending on request without leaving a file half-made. The signals that ask a
// program to end (a closed terminal, Ctrl-C, Ctrl-\, kill: SIGHUP, SIGINT,
// SIGQUIT, SIGTERM) are blocked in every thread and taken by one watcher
// thread. The watcher waits for a file being put in place, removes every
// temporary file of a replacement still being written, clears what a front
// end left on the terminal (the progress line), and then ends the program by
// the same signal, so the shell sees the usual status (128 + the signal).
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace platform {

class EndSignals {
 public:
  // Blocks the end signals in the calling thread, and so in every thread it
  // starts afterwards (the helpers, the window's); ignores SIGPIPE and
  // SIGXFSZ, so that a write to a closed pipe or past the file size limit
  // fails and says so; and starts the watcher. Called once, first thing in
  // the entry point, before any other thread starts.
  static void Watch();

  // While held, an end waits. Held while a temporary file is made and named
  // below, and while one is renamed into place and its name dropped, so that
  // an end finds each either gone or listed.
  static std::unique_lock<std::mutex> Hold();
  // A temporary file to remove should the program end first; its id. With
  // Hold() held.
  static int AddTemporary(std::string path);
  static void DropTemporary(int id);

  // Something to put right on the terminal before the program ends; its id.
  // Runs on the watcher thread, so it writes with plain write(2) calls. Takes
  // the hold itself.
  static int AddCleanup(std::function<void()> cleanup);
  static void DropCleanup(int id);
};

}  // namespace platform
