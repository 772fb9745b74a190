// The renderers' key checks: a waiting key is taken whole.
#pragma once

#include "shell/console.h"

namespace display {

// True when a key was waiting; it is consumed and discarded. An extended key
// arrives as 0 and then its scan code: both are taken, so that one key press
// ends one pass (or one wait) and not the next one too.
inline bool TakeKey(platform::Machine& m) {
  const auto key = shell::PollKey(m);
  if (!key) return false;
  if (*key == 0) shell::PollKey(m);
  return true;
}

// Waits for a key (the idle poll, so the front end runs) and discards it whole.
inline void WaitForAnyKey(platform::Machine& m) {
  if (shell::WaitForKey(m) == 0) shell::PollKey(m);
}

}  // namespace display
