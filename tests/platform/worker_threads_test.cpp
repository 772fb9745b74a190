// The host's helper threads: every run's job reaches each of its helpers
// once, helpers still starting join a run, a run never waits for another,
// and a child made by fork gets no helpers (rather than waiting for them).
#include "platform/worker_threads.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace platform {
namespace {

using std::chrono_literals::operator""s;

// Runs a job that notes which helper indices ran it, and returns the counts.
// The run stays open until `count` calls have been made, so the helpers still
// starting join it too; one that never comes fails the test after a long
// wait instead of hanging it.
std::vector<int> IndicesOfOneRun(int count) {
  std::vector<std::atomic<int>> seen(WorkerThreads::kMaxHelpers);
  std::atomic<int> calls{0};
  {
    WorkerThreads::Run run = WorkerThreads::Shared().Start(count, [&](int i) {
      seen[static_cast<std::size_t>(i)]++;
      ++calls;
    });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (calls.load() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
  }
  std::vector<int> counts;
  for (const auto& s : seen) counts.push_back(s.load());
  return counts;
}

TEST(WorkerThreads, EveryHelperOfARunRunsTheJobOnceAndNoOtherDoes) {
  WorkerThreads::Shared().Reserve(6);
  for (int round = 0; round < 20; ++round) {
    const int asked = 1 + round % 6;
    const std::vector<int> counts = IndicesOfOneRun(asked);
    for (int i = 0; i < WorkerThreads::kMaxHelpers; ++i) {
      // Each helper below the count asked for ran it once, and no other.
      EXPECT_EQ(counts[static_cast<std::size_t>(i)], i < asked ? 1 : 0)
          << "round " << round << ", helper " << i;
    }
  }
}

TEST(WorkerThreads, HelpersStillStartingJoinTheRunThatBeganWithoutThem) {
  // Asked for and used at once: some are still starting when the run begins.
  WorkerThreads::Shared().Reserve(12);
  const std::vector<int> counts = IndicesOfOneRun(12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(counts[static_cast<std::size_t>(i)], 1) << i;
}

TEST(WorkerThreads, ARunStartedDuringAnotherGetsNoHelpersAndDoesNotWait) {
  WorkerThreads::Shared().Reserve(4);
  IndicesOfOneRun(4);  // all four have started
  std::atomic<int> inner{0};
  WorkerThreads::Run outer = WorkerThreads::Shared().Start(4, [](int) {});
  WorkerThreads::Run second = WorkerThreads::Shared().Start(4, [&](int) { ++inner; });
  EXPECT_EQ(second.Helpers(), 0);
  second.Finish();
  outer.Finish();
  EXPECT_EQ(inner.load(), 0);
  // And once the first has ended, a new run has them again.
  WorkerThreads::Run again = WorkerThreads::Shared().Start(4, [](int) {});
  EXPECT_EQ(again.Helpers(), 4);
}

TEST(WorkerThreads, AChildMadeByForkHasNoHelpersAndDoesNotHang) {
  WorkerThreads::Shared().Reserve(8);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(10);  // a hang fails the test instead of stopping the suite
    WorkerThreads::Shared().Reserve(8);
    WorkerThreads::Run run = WorkerThreads::Shared().Start(8, [](int) { _exit(3); });
    const int helpers = run.Helpers();
    run.Finish();
    _exit(helpers == 0 ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace platform
