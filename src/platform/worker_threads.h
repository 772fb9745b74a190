// WorkerThreads: the host's helper threads, shared by everything that splits
// its work across the cores (the renderers' rays, the screenshot's bands).
// They are started once, early, and sleep between runs: no render or
// screenshot pays for starting threads or for ending them, which on a
// virtual machine costs more than a millisecond for a dozen threads. The
// process ends with them asleep; they are never joined.
// The caller starts one helper, which starts all the others one after the
// other before it serves: the caller goes on at once (a dozen thread
// creations cost it most of a millisecond here), and as the starting helper
// makes them all itself, a busy machine adds at most one wait for a
// scheduler tick (the starting helper's first), not one a generation as a
// tree of helpers starting helpers would. (In the browser, where only the
// page's own thread makes threads, the caller makes them all.)
// Waking goes as a tree: the caller wakes one or two helpers and each helper
// two more before anything else, so the caller goes on with its own work at
// once instead of waking a dozen threads one after the other.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace platform {

class WorkerThreads {
 public:
  // What a helper runs in a run: job(i) on helper i.
  using Job = std::function<void(int helper)>;

  // One run of a job on some of the helpers; it ends (waiting for every one
  // of them to return from the job) at Finish or when it goes.
  class Run {
   public:
    Run() = default;
    Run(Run&& other) noexcept;
    Run& operator=(Run&& other) noexcept;
    ~Run() { Finish(); }
    // How many helpers were woken for the job; helpers that were still
    // starting may join it as well, each with an index of its own below the
    // count asked for. The caller does the rest of the work.
    int Helpers() const { return helpers_; }
    void Finish();

   private:
    friend class WorkerThreads;
    WorkerThreads* pool_ = nullptr;
    std::unique_lock<std::mutex> lock_;
    int helpers_ = 0;
  };

  static constexpr int kMaxHelpers = 255;

  // The process's helpers; none until Reserve asks for some.
  static WorkerThreads& Shared();

  // Starts helpers until there are `helpers` of them (at most kMaxHelpers);
  // returns once the first of them has been created, which creates the
  // rest. A system that will not start a thread leaves fewer.
  void Reserve(int helpers);
  // The helpers there are or are starting, of which a run gets some or all
  // (none in a child made by fork).
  int HelperCount();

  // Runs job(i) on helpers 0..count-1: the helpers ready now at once, any
  // that are still starting as soon as they are (so a run never waits for
  // threads to start). A run gets fewer helpers than asked when there are
  // fewer, and none while another run has them (so a run never waits for
  // another) or in a child process made by fork, which has none of them.
  [[nodiscard]] Run Start(int count, Job job);

  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

 private:
  WorkerThreads() = default;
  // A new helper's thread: the batch's first starts the rest of it; each
  // joins a run that began without it, then serves runs.
  void Begin(int index);
  // Creates helpers first+1..end-1, one after the other.
  void StartRest(int first, int end);
  // Helpers index..end-1 were not started: they settle as failed.
  void RefuseFrom(int index, int end);
  // Creates helper `index`'s thread; false when the system refuses.
  static bool StartThread(int index);
  void Helper(int index);
  // Wakes the helpers below `parent` in the tree (-1: the caller) for run word `run`.
  void WakeChildren(int parent, std::uint32_t run);
  // Claims helper `index` for run number `run`; false when it had been already.
  bool ClaimLate(int index, std::uint32_t run);
  // The helpers there are, once every one asked for has started or failed.
  int AwaitStarted();
  // The helpers from 0 up that have started, without waiting for the rest.
  int StartedSoFar();
  void AwaitRunEnd();

  // Helpers are started in batches, one per Reserve that asks for more.
  std::mutex reserveMutex_;
  int owner_ = 0;                  // the process the helpers belong to
  int batchFirst_ = 0;             // the current batch: its first helper
  int batchEnd_ = 0;               // and one past its last
  bool refused_ = false;           // a thread was refused: no more batches
  std::atomic<int> unsettled_{0};  // helpers of the batch neither started nor failed
  enum : std::uint8_t { kNotStarted, kStarted, kFailed };
  std::atomic<std::uint8_t> state_[kMaxHelpers] = {};
  int usable_ = 0;  // helpers 0..usable_-1 all started (set by AwaitStarted)

  std::mutex runMutex_;  // held by the run that has the helpers
  Job job_;
  std::uint32_t runs_ = 0;  // runs so far
  // Each helper sleeps on its own word, apart from the others' on a cache
  // line of its own. The word holds the run's number (above the low 8 bits)
  // and how many helpers it has (the low 8 bits): a helper that wakes reads
  // both of one run, and the run's job with them.
  struct alignas(64) Wake {
    std::atomic<std::uint32_t> run{0};
  };
  Wake wake_[kMaxHelpers];
  std::atomic<int> running_{0};  // helpers of the run still in its job
  // The run that helpers starting late may join: its number (above the low 8
  // bits) and how many helpers it asked for (0: none open); and how many
  // were woken at its start.
  std::atomic<std::uint32_t> open_{0};
  int woken_ = 0;
  // The last run each helper was claimed for outside the tree's wake-up,
  // by itself as it started or by the run that found it asleep.
  std::atomic<std::uint32_t> claimed_[kMaxHelpers] = {};
};

}  // namespace platform
