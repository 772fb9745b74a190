// The end-signal watcher: a thread of its own in sigwait, with the lists of
// what an end removes and clears.
#include "platform/end_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "platform/small_threads.h"

namespace platform {
namespace {

sigset_t EndSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&set, sig);
  return set;
}

struct EndLists {
  std::mutex mutex;
  int nextId = 1;
  std::vector<std::pair<int, std::string>> temporaries;
  std::vector<std::pair<int, std::function<void()>>> cleanups;
};

EndLists& Lists() {
  // Never destroyed: the watcher may use it while the process ends.
  static EndLists* lists = new EndLists;
  return *lists;
}

[[noreturn]] void EndBy(int sig) {
  {
    EndLists& lists = Lists();
    std::unique_lock lock(lists.mutex);
    for (const auto& [id, path] : lists.temporaries) {
      if (unlink(path.c_str()) != 0) {
        // Gone already: what was wanted.
      }
    }
    lists.temporaries.clear();
    for (const auto& [id, cleanup] : lists.cleanups) cleanup();
    // Held from here on: no file is put in place any more.
    lock.release();
  }
  signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
  _exit(128 + sig);  // only should the signal somehow not end the process
}

void* WatchLoop(void*) {
  const sigset_t set = EndSignalSet();
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) == 0) EndBy(sig);
  }
}

}  // namespace

void EndSignals::Watch() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  const sigset_t set = EndSignalSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  Lists();
  if (!StartThread(WatchLoop, nullptr, nullptr, 64 * 1024)) {
    // No watcher: the signals stay as they were, each ending the program at
    // once (a replacement under way still holds them until it is done).
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}

std::unique_lock<std::mutex> EndSignals::Hold() { return std::unique_lock(Lists().mutex); }

int EndSignals::AddTemporary(std::string path) {
  EndLists& lists = Lists();
  const int id = lists.nextId++;
  lists.temporaries.emplace_back(id, std::move(path));
  return id;
}

void EndSignals::DropTemporary(int id) {
  auto& list = Lists().temporaries;
  std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
}

int EndSignals::AddCleanup(std::function<void()> cleanup) {
  EndLists& lists = Lists();
  const std::lock_guard lock(lists.mutex);
  const int id = lists.nextId++;
  lists.cleanups.emplace_back(id, std::move(cleanup));
  return id;
}

void EndSignals::DropCleanup(int id) {
  EndLists& lists = Lists();
  const std::lock_guard lock(lists.mutex);
  std::erase_if(lists.cleanups, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace platform
