// The progress line: carriage return and redraw, blanks to clear.
#include "frontend/common/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/end_signals.h"

namespace frontend {
namespace {

constexpr double kRedrawEvery = 0.1;

// Work shorter than this shows no line at all: a second, or the seconds
// (0 to 3600) that RETRORAY_PROGRESS_AFTER gives; any other value keeps the
// second. With 0 the line shows at once, which is how the tests of the
// whole program see it on a machine of any speed.
double ShowAfter() {
  static const double seconds = [] {
    const char* text = std::getenv("RETRORAY_PROGRESS_AFTER");
    if (text == nullptr || *text == '\0') return 1.0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return *end == '\0' && value >= 0 && value <= 3600 ? value : 1.0;
  }();
  return seconds;
}

std::string Duration(double seconds) {
  // Rounded to whole seconds; "m:ss", or "h:mm:ss" from an hour on.
  const long total = std::lround(std::clamp(seconds, 0.0, 359999.0));
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  }
  return text;
}

}  // namespace

std::string ProgressText(std::string_view what, double fraction, double elapsedSeconds) {
  const double done = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(done * 100));
  std::string text =
      std::string(what) + " " + percent + "  " + Duration(elapsedSeconds) + " elapsed";
  // Below a hundredth done the rate says little.
  if (done >= 0.01) text += ", " + Duration(elapsedSeconds * (1 - done) / done) + " left";
  return text;
}

ProgressLine::Clock ProgressLine::SteadyClock() {
  return [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
}

ProgressLine::ProgressLine(std::FILE* out, bool enabled, std::string what, Clock clock)
    : out_(out), enabled_(enabled), what_(std::move(what)), clock_(std::move(clock)) {}

void ProgressLine::Start() {
  Finish();
  start_ = clock_();
  lastShown_ = -1;
  started_ = true;
}

bool ProgressLine::Due() const {
  if (!enabled_ || !started_) return false;
  const double now = clock_();
  return now - start_ >= ShowAfter() && (lastShown_ < 0 || now - lastShown_ >= kRedrawEvery);
}

void ProgressLine::Update(double fraction) {
  if (!enabled_) return;
  if (!started_) Start();
  if (!Due()) return;
  const double now = clock_();
  lastShown_ = now;
  if (cleanupId_ == 0) {
    // Blanks over the line, written straight to the descriptor: an end comes
    // on the watcher's thread, whatever this one is doing with the stream.
    // Registered before the line is first drawn, so no end finds it drawn
    // and not yet known.
    cleanupId_ = platform::EndSignals::AddCleanup([this, fd = fileno(out_)] {
      if (shownWidth_ == 0) return;
      std::string blanks(shownWidth_ + 2, ' ');
      blanks.front() = '\r';
      blanks.back() = '\r';
      if (write(fd, blanks.data(), blanks.size()) < 0) {
        // The terminal is gone: nothing is left on it to clear.
      }
    });
  }
  const std::string text = ProgressText(what_, fraction, now - start_);
  // Blanks over what is left of a longer earlier line.
  const std::size_t shown = shownWidth_;
  const std::string padding(shown > text.size() ? shown - text.size() : 0, ' ');
  // Drawn under the end's hold: an end clears the line before it is drawn
  // or after, never halfway through, and knows how wide it is.
  const auto hold = platform::EndSignals::Hold();
  std::fprintf(out_, "\r%s%s", text.c_str(), padding.c_str());
  std::fflush(out_);
  shownWidth_ = text.size();
}

void ProgressLine::Finish() {
  started_ = false;
  if (shownWidth_ != 0) {
    const auto hold = platform::EndSignals::Hold();
    std::fprintf(out_, "\r%s\r", std::string(shownWidth_.load(), ' ').c_str());
    std::fflush(out_);
    shownWidth_ = 0;
  }
  // Dropped once the line is blank: an end before that still clears it.
  if (cleanupId_ != 0) platform::EndSignals::DropCleanup(cleanupId_);
  cleanupId_ = 0;
}

}  // namespace frontend
