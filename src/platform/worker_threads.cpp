#include "platform/worker_threads.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

namespace platform {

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
  if (pool_ && helpers_ > 0) pool_->AwaitRunEnd();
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
  if (starter_.joinable()) starter_.join();
  if (owner_ != 0 && owner_ != getpid()) return;  // a forked child: no helpers
  owner_ = getpid();
  const int have = static_cast<int>(threads_.size());
  const int wanted = std::clamp(helpers, 0, kMaxHelpers);
  if (wanted <= have) return;
  threads_.reserve(static_cast<std::size_t>(wanted));
  try {
    starter_ = std::thread([this, have, wanted] {
      for (int i = have; i < wanted && StartHelper(i); ++i) {
      }
    });
  } catch (const std::system_error&) {
    // No thread to start them with: the work stays on the callers' threads.
  }
}

bool WorkerThreads::StartHelper(int index) {
  // A helper's stack: the deepest a helper goes is a ray's transparency
  // steps (a few kilobytes each, at most four deep) or a band's compression,
  // so half a megabyte is ample; the sanitizers' builds make every frame
  // several times larger. A small stack also starts sooner than the
  // system's default of several megabytes (a third of the time here).
#if defined(__SANITIZE_ADDRESS__)
  constexpr std::size_t kStackBytes = 8 << 20;
#else
  constexpr std::size_t kStackBytes = 512 << 10;
#endif
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, kStackBytes);
  pthread_t thread;
  // The pool is the one Shared gives; the helper's index rides in the
  // argument itself.
  const int failed = pthread_create(
      &thread, &attributes,
      [](void* argument) -> void* {
        Shared().Helper(static_cast<int>(reinterpret_cast<std::intptr_t>(argument)));
        return nullptr;
      },
      reinterpret_cast<void*>(static_cast<std::intptr_t>(index)));
  pthread_attr_destroy(&attributes);
  if (failed != 0) return false;
  threads_.push_back(thread);  // room made by Reserve
  return true;
}

int WorkerThreads::AwaitStarted() {
  const std::lock_guard lock(reserveMutex_);
  if (starter_.joinable()) starter_.join();
  return owner_ == getpid() ? static_cast<int>(threads_.size()) : 0;
}

WorkerThreads::Run WorkerThreads::Start(int count, Job job) {
  Run run;
  if (count <= 0) return run;
  std::unique_lock lock(runMutex_, std::try_to_lock);
  if (!lock.owns_lock()) return run;  // another run has the helpers
  const int helpers = std::min(count, AwaitStarted());
  if (helpers == 0) return run;
  job_ = std::move(job);
  running_.store(helpers, std::memory_order_relaxed);
  // Publishes the run, its job with it, to the helpers.
  ++runs_;
  WakeChildren(-1, (runs_ << 8) | static_cast<std::uint32_t>(helpers));
  run.pool_ = this;
  run.lock_ = std::move(lock);
  run.helpers_ = helpers;
  return run;
}

void WorkerThreads::AwaitRunEnd() {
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
