// OrderedWork: items computed ahead on the host's helper threads while the
// calling thread takes them in their order. The renderers trace their rays with it and
// still write the screen and poll the keyboard in the one order the picture is
// defined by.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/worker_threads.h"

namespace display {

class OrderedWork {
 public:
  // Computes [begin, end) of the items. Runs on any thread of the pool, on
  // different ranges at once.
  using Compute = std::function<void(int begin, int end)>;

  // `threads` threads in all: the calling thread and threads - 1 of the
  // host's helpers (started here if there are fewer).
  explicit OrderedWork(int threads);
  ~OrderedWork();
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // Starts computing items 0..count-1, chunk by chunk in order; the chunk
  // size is rounded down to a power of two.
  void Begin(int count, int chunkSize, Compute compute);
  // Whether item i is computed. While it is not, the calling thread computes
  // the next chunks no helper has started (up to the item's, or beyond it
  // while a helper is on the item's chunk), so that it helps instead of
  // waiting. False when every chunk has been started and a helper is still on
  // the item's: the caller may compute the item itself rather than wait for a
  // helper that the system has not given a core just now.
  bool Ready(int item) {
    // The common case, asked once for every pixel block: the chunk is done.
    if (chunkDone_[item >> chunkShift_].load(std::memory_order_acquire) != 0) return true;
    return HelpUntilReady(item);
  }
  // Returns once item i is computed, computing chunks itself as Ready does and
  // waiting only for a helper that holds the item's chunk.
  void WaitFor(int item);
  // Items before `item` are not wanted any more: no chunk that ends before it
  // is started from now on (running ones finish). Ready must not be asked
  // for them afterwards.
  void SkipTo(int item);
  // True once End has been asked for: a long chunk may stop early (its items
  // will not be taken).
  bool Stopping() const { return stopping_.load(std::memory_order_relaxed); }
  // Ends the run: no further chunk is started and every running one has
  // finished when this returns. Items not yet taken are dropped.
  void End();

  // A chunk size that keeps every thread busy without making chunks so small
  // that handing them out costs more than computing them.
  int ChunkSizeFor(int count) const;

 private:
  bool HelpUntilReady(int item);
  void RunChunks();
  void RunChunk(int chunk);

  int helperCount_ = 0;
  bool running_ = false;  // the calling thread's own view
  platform::WorkerThreads::Run run_;

  // The current run; written by Begin before the helpers are woken.
  Compute compute_;
  int count_ = 0;
  int chunkSize_ = 1;
  int chunkShift_ = 0;  // chunkSize_ is 1 << chunkShift_
  int chunkCount_ = 0;
  // Every thread moves the counter on for each chunk, and every item looks
  // at the flag: apart, so that the flag's cache line is not taken away from
  // each reader at every chunk.
  alignas(64) std::atomic<int> nextChunk_{0};
  alignas(64) std::atomic<bool> stopping_{false};
  std::unique_ptr<std::atomic<std::uint8_t>[]> chunkDone_;
  int chunkCapacity_ = 0;
};

}  // namespace display
