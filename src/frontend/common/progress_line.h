// One updating line on a terminal for long work: how far it is, how long it
// has taken, how long it will still take. Shown only once the work has run
// for a second, redrawn a few times a second, and cleared when it ends, or
// when the program is ended by a signal while it is shown.
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace frontend {

// "rendering  42%  0:03 elapsed, 0:04 left"; the time left is left out while
// too little is done to tell.
std::string ProgressText(std::string_view what, double fraction, double elapsedSeconds);

class ProgressLine {
 public:
  // Seconds since some fixed start.
  using Clock = std::function<double()>;

  // Writes to `out` only when `enabled` (a terminal, and not asked to be quiet).
  ProgressLine(std::FILE* out, bool enabled, std::string what, Clock clock = SteadyClock());
  ~ProgressLine() { Finish(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Starts the clock of a new piece of work.
  void Start();
  // What the work is called from now on ("frame 3 of 360").
  void SetWhat(std::string what) { what_ = std::move(what); }
  // Whether an Update now would redraw the line: a fraction dear to work out
  // is then asked for only when it is shown.
  bool Due() const;
  // `fraction` of the work is done (0..1).
  void Update(double fraction);
  // Clears the line if it was shown.
  void Finish();

  static Clock SteadyClock();

 private:
  std::FILE* out_;
  bool enabled_;
  std::string what_;
  Clock clock_;
  double start_ = 0;
  double lastShown_ = -1;
  bool started_ = false;
  // Characters on the line now; 0 when nothing is shown. Read by the end
  // watcher's cleanup, on its own thread.
  std::atomic<std::size_t> shownWidth_ = 0;
  int cleanupId_ = 0;  // the cleanup an end runs while the line is shown
};

}  // namespace frontend
