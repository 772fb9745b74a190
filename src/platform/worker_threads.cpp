#include "platform/worker_threads.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/small_threads.h"

namespace platform {
namespace {

// In the browser a thread is made by the page's own thread, from a pool of
// workers started with the page: a helper asking for one would wait for the
// page's thread to be free, so there the caller makes every helper itself.
#if defined(__EMSCRIPTEN__)
constexpr bool kHelperStartsTheRest = false;
#else
constexpr bool kHelperStartsTheRest = true;
#endif

}  // namespace

WorkerThreads::Run::Run(Run&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)),
      lock_(std::move(other.lock_)),
      helpers_(std::exchange(other.helpers_, 0)) {}

WorkerThreads::Run& WorkerThreads::Run::operator=(Run&& other) noexcept {
  if (this != &other) {
    Finish();
    pool_ = std::exchange(other.pool_, nullptr);
    lock_ = std::move(other.lock_);
    helpers_ = std::exchange(other.helpers_, 0);
  }
  return *this;
}

void WorkerThreads::Run::Finish() {
  if (pool_) pool_->AwaitRunEnd();
  pool_ = nullptr;
  helpers_ = 0;
  if (lock_.owns_lock()) lock_.unlock();
}

WorkerThreads& WorkerThreads::Shared() {
  // Never destroyed: the helpers sleep on it until the process ends.
  static WorkerThreads* const shared = new WorkerThreads;
  return *shared;
}

void WorkerThreads::Reserve(int helpers) {
  const std::lock_guard lock(reserveMutex_);
  if (owner_ != 0 && owner_ != getpid()) return;  // a forked child: no helpers
  owner_ = getpid();
  const int wanted = std::clamp(helpers, 0, kMaxHelpers);
  if (wanted <= batchEnd_) return;  // asked for already, started or starting
  AwaitStarted();                   // the batch still starting, before the next
  if (refused_) return;
  batchFirst_ = batchEnd_;
  batchEnd_ = wanted;
  unsettled_.store(wanted - batchFirst_, std::memory_order_relaxed);
  // The batch's first helper starts the others (StartRest) before it serves;
  // in the browser this thread does.
  if (!StartThread(batchFirst_)) {
    RefuseFrom(batchFirst_, batchEnd_);
  } else if (!kHelperStartsTheRest) {
    StartRest(batchFirst_, batchEnd_);
  }
}

int WorkerThreads::HelperCount() {
  const std::lock_guard lock(reserveMutex_);
  return owner_ == getpid() ? (refused_ ? usable_ : batchEnd_) : 0;
}

void WorkerThreads::StartRest(int first, int end) {
  for (int index = first + 1; index < end; ++index) {
    if (StartThread(index)) continue;  // the helper settles itself
    RefuseFrom(index, end);
    return;
  }
}

void WorkerThreads::RefuseFrom(int index, int end) {
  // This helper and the rest of the batch count as failed.
  const int settled = end - index;
  for (int failed = index; failed < end; ++failed) {
    state_[failed].store(kFailed, std::memory_order_relaxed);
  }
  if (unsettled_.fetch_sub(settled, std::memory_order_acq_rel) == settled) {
    unsettled_.notify_all();
  }
}

bool WorkerThreads::StartThread(int index) {
  pthread_t thread;  // never joined
  // The pool is the one Shared gives; the helper's index rides in the
  // argument itself.
  return platform::StartThread(
      [](void* argument) -> void* {
        Shared().Begin(static_cast<int>(reinterpret_cast<std::intptr_t>(argument)));
        return nullptr;
      },
      reinterpret_cast<void*>(static_cast<std::intptr_t>(index)), &thread);
}

void WorkerThreads::Begin(int index) {
  // The batch is fixed before its first helper starts, and stays so until
  // every one of it has settled: read here without the lock.
  if (kHelperStartsTheRest && index == batchFirst_) StartRest(index, batchEnd_);
  state_[index].store(kStarted, std::memory_order_seq_cst);
  if (unsettled_.fetch_sub(1, std::memory_order_acq_rel) == 1) unsettled_.notify_all();
  // A run that began before this helper was ready may still take it. Counted
  // in first, then the run looked at: a run that ends meanwhile has either
  // seen the count (and waits for it) or shows as ended here. The run may
  // also have seen this helper started and woken it itself: whichever of the
  // two claims the helper for the run first has it run the job.
  running_.fetch_add(1, std::memory_order_seq_cst);
  const std::uint32_t open = open_.load(std::memory_order_seq_cst);
  if (static_cast<std::uint32_t>(index) < (open & 0xFF) && index >= woken_ &&
      ClaimLate(index, open >> 8)) {
    job_(index);
  }
  if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) running_.notify_all();
  Helper(index);
}

bool WorkerThreads::ClaimLate(int index, std::uint32_t run) {
  return claimed_[index].exchange(run, std::memory_order_acq_rel) != run;
}

int WorkerThreads::StartedSoFar() {
  int started = 0;
  while (started < batchEnd_ && state_[started].load(std::memory_order_acquire) == kStarted) {
    ++started;
  }
  return started;
}

int WorkerThreads::AwaitStarted() {
  // A child made by fork has none of the helpers, and would wait forever for
  // those that were starting when it was made.
  if (owner_ != getpid()) return 0;
  for (int left = unsettled_.load(std::memory_order_acquire); left != 0;
       left = unsettled_.load(std::memory_order_acquire)) {
    unsettled_.wait(left, std::memory_order_acquire);
  }
  // The helpers up to the first that failed: a run's wake-up goes down the
  // tree from helper 0, so it reaches only those.
  while (usable_ < batchEnd_ && state_[usable_].load(std::memory_order_relaxed) == kStarted) {
    ++usable_;
  }
  refused_ = usable_ < batchEnd_;
  return usable_;
}

WorkerThreads::Run WorkerThreads::Start(int count, Job job) {
  Run run;
  if (count <= 0) return run;
  std::unique_lock lock(runMutex_, std::try_to_lock);
  if (!lock.owns_lock()) return run;  // another run has the helpers
  // The helpers ready now are woken; those still starting join as they
  // come, if the run has not ended by then.
  int ready = 0;
  int known = 0;
  bool starting = false;
  {
    const std::lock_guard reserving(reserveMutex_);
    if (owner_ != getpid()) return run;  // a child made by fork has none of them
    ready = StartedSoFar();
    known = std::min(count, batchEnd_);
    starting = ready < batchEnd_ && unsettled_.load(std::memory_order_acquire) != 0;
  }
  const int helpers = std::min(count, ready);
  if (helpers == 0 && !starting) return run;
  job_ = std::move(job);
  woken_ = helpers;
  running_.fetch_add(helpers, std::memory_order_relaxed);
  // Publishes the run, its job with it, to the helpers that join late, then
  // to the ones there are.
  ++runs_;
  const std::uint32_t number = runs_ & 0xFFFFFF;
  open_.store((number << 8) | static_cast<std::uint32_t>(std::min(count, kMaxHelpers)),
              std::memory_order_seq_cst);
  const std::uint32_t word = (number << 8) | static_cast<std::uint32_t>(helpers);
  if (helpers > 0) WakeChildren(-1, word);
  // Helpers start in any order, so some past the first one still starting
  // may be asleep already, having found no run open: each is woken on its
  // own (it wakes no others, all of its tree lying past `helpers`).
  for (int index = helpers; starting && index < known; ++index) {
    if (state_[index].load(std::memory_order_seq_cst) != kStarted) continue;
    if (!ClaimLate(index, number)) continue;  // it joined by itself
    running_.fetch_add(1, std::memory_order_relaxed);
    wake_[index].run.store(word, std::memory_order_release);
    wake_[index].run.notify_one();
  }
  run.pool_ = this;
  run.lock_ = std::move(lock);
  run.helpers_ = helpers;
  return run;
}

void WorkerThreads::AwaitRunEnd() {
  open_.store(0, std::memory_order_seq_cst);  // no helper joins from now on
  for (int left = running_.load(std::memory_order_acquire); left != 0;
       left = running_.load(std::memory_order_acquire)) {
    running_.wait(left, std::memory_order_acquire);
  }
  // Only the run's helpers read the job, and they are done with it.
  job_ = nullptr;
}

void WorkerThreads::WakeChildren(int parent, std::uint32_t run) {
  const int helpers = static_cast<int>(run & 0xFF);
  for (const int child : {2 * parent + 2, 2 * parent + 3}) {
    if (child >= helpers) return;
    wake_[child].run.store(run, std::memory_order_release);
    wake_[child].run.notify_one();
  }
}

void WorkerThreads::Helper(int index) {
  std::uint32_t seen = 0;
  for (;;) {
    wake_[index].run.wait(seen, std::memory_order_acquire);
    seen = wake_[index].run.load(std::memory_order_acquire);
    WakeChildren(index, seen);
    job_(index);
    if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) running_.notify_all();
  }
}

}  // namespace platform
