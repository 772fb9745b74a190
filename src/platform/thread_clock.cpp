// The thread's clock: CLOCK_THREAD_CPUTIME_ID, else the steady clock.
#include "platform/thread_clock.h"

#include <time.h>

#include <chrono>

namespace platform {

double ThreadSeconds() {
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0) {
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform
