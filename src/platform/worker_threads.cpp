#include "platform/worker_threads.h"

#include <unistd.h>

#include <algorithm>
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
  try {
    starter_ = std::thread([this, have, wanted] {
      for (int i = have; i < wanted; ++i) {
        try {
          threads_.emplace_back([this, i] { Helper(i); });
        } catch (const std::system_error&) {
          return;
        }
      }
    });
  } catch (const std::system_error&) {
    // No thread to start them with: the work stays on the callers' threads.
  }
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
