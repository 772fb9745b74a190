// OrderedWork: items computed ahead on a pool of threads while the calling
// thread takes them in their order. The renderers trace their rays with it and
// still write the screen and poll the keyboard in the one order the picture is
// defined by.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace display {

class OrderedWork {
 public:
  // Computes [begin, end) of the items. Runs on any thread of the pool, on
  // different ranges at once.
  using Compute = std::function<void(int begin, int end)>;

  // `threads` threads in all: the calling thread and threads - 1 helpers.
  explicit OrderedWork(int threads);
  ~OrderedWork();
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // Starts computing items 0..count-1, chunk by chunk in order.
  void Begin(int count, int chunkSize, Compute compute);
  // Returns once item i is computed. The calling thread computes chunks
  // itself while the one it needs has not been taken by a helper.
  void WaitFor(int item);
  // Items before `item` are not wanted any more: no chunk that ends before it
  // is started from now on (running ones finish). WaitFor must not be asked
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
  void Helper();
  void RunChunks();
  void RunChunk(int chunk);

  std::vector<std::thread> helpers_;
  int helperCount_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;      // helpers: a run began, or shut down
  std::condition_variable finished_;  // End: the last helper left the run
  std::uint64_t generation_ = 0;
  int helpersInRun_ = 0;
  bool shutdown_ = false;
  bool running_ = false;

  // The current run; written by Begin before the helpers are woken.
  Compute compute_;
  int count_ = 0;
  int chunkSize_ = 1;
  int chunkCount_ = 0;
  std::atomic<int> nextChunk_{0};
  std::atomic<bool> stopping_{false};
  std::unique_ptr<std::atomic<std::uint8_t>[]> chunkDone_;
  int chunkCapacity_ = 0;
};

}  // namespace display
