// OrderedWork: chunks are handed out in item order through one counter, so the
// helpers work just ahead of the thread that takes the items.
#include "display/ordered_work.h"

#include <algorithm>
#include <bit>

namespace display {

OrderedWork::OrderedWork(int threads) : helperCount_(std::max(threads, 1) - 1) {
  platform::WorkerThreads::Shared().Reserve(helperCount_);
}

OrderedWork::~OrderedWork() { End(); }

int OrderedWork::ChunkSizeFor(int count) const {
  // About sixteen chunks per thread, at most 64 items each: a helper that the
  // system stops for a while holds up no more than that.
  const int threads = helperCount_ + 1;
  return std::clamp(count / (16 * threads), 1, 64);
}

void OrderedWork::Begin(int count, int chunkSize, Compute compute) {
  End();
  compute_ = std::move(compute);
  count_ = std::max(count, 0);
  chunkShift_ = std::bit_width(static_cast<unsigned>(std::max(chunkSize, 1))) - 1;
  chunkSize_ = 1 << chunkShift_;
  chunkCount_ = (count_ + chunkSize_ - 1) / chunkSize_;
  if (chunkCount_ > chunkCapacity_) {
    chunkDone_ =
        std::make_unique<std::atomic<std::uint8_t>[]>(static_cast<std::size_t>(chunkCount_));
    chunkCapacity_ = chunkCount_;
  }
  for (int c = 0; c < chunkCount_; ++c) chunkDone_[c].store(0, std::memory_order_relaxed);
  nextChunk_.store(0, std::memory_order_relaxed);
  stopping_.store(false, std::memory_order_relaxed);
  running_ = true;
  // A system that would not start every helper leaves the work to those
  // there are (at worst to the calling thread alone).
  run_ = platform::WorkerThreads::Shared().Start(helperCount_, [this](int) { RunChunks(); });
}

bool OrderedWork::HelpUntilReady(int item) {
  const std::atomic<std::uint8_t>& done = chunkDone_[item >> chunkShift_];
  while (done.load(std::memory_order_acquire) == 0) {
    if (nextChunk_.load(std::memory_order_relaxed) >= chunkCount_) return false;
    const int next = nextChunk_.fetch_add(1, std::memory_order_relaxed);
    if (next >= chunkCount_) return false;
    RunChunk(next);
  }
  return true;
}

void OrderedWork::WaitFor(int item) {
  std::atomic<std::uint8_t>& done = chunkDone_[item >> chunkShift_];
  while (!Ready(item)) done.wait(0, std::memory_order_acquire);
}

void OrderedWork::SkipTo(int item) {
  // The chunk holding `item` still runs: it may hold wanted items before it.
  const int chunk = std::min(std::max(item, 0) / chunkSize_, chunkCount_);
  int next = nextChunk_.load(std::memory_order_relaxed);
  while (next < chunk &&
         !nextChunk_.compare_exchange_weak(next, chunk, std::memory_order_relaxed)) {
  }
}

void OrderedWork::End() {
  if (!running_) return;
  stopping_.store(true, std::memory_order_relaxed);
  // Hand out no further chunk; then wait for every helper to leave the run
  // (a helper that wakes late sees the stop and leaves at once).
  nextChunk_.store(chunkCount_, std::memory_order_relaxed);
  run_.Finish();
  running_ = false;
}

void OrderedWork::RunChunks() {
  while (!Stopping()) {
    const int chunk = nextChunk_.fetch_add(1, std::memory_order_relaxed);
    if (chunk >= chunkCount_) return;
    RunChunk(chunk);
  }
}

void OrderedWork::RunChunk(int chunk) {
  const int begin = chunk * chunkSize_;
  compute_(begin, std::min(begin + chunkSize_, count_));
  chunkDone_[chunk].store(1, std::memory_order_release);
  chunkDone_[chunk].notify_all();  // a WaitFor may sleep on it
}

}  // namespace display
