// The BIOS key queue of the emulated PC. Every poll lets the front end run:
// a plain poll only pumps (if the front end wants that), an idle poll on an empty queue hands it
// the wait.
#include "platform/emulated_pc.h"

namespace platform {

void EmulatedPc::PushExtendedKey(std::uint8_t scanCode) {
  keys_.push_back(0);
  keys_.push_back(scanCode);
  KeysChanged();
}

std::optional<std::uint8_t> EmulatedPc::TakeKey() {
  if (keys_.empty()) return std::nullopt;
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  KeysChanged();
  return key;
}

std::optional<std::uint8_t> EmulatedPc::PollKey() {
  if (pumpHost_) pumpHost_->Pump();
  return TakeKey();
}

std::optional<std::uint8_t> EmulatedPc::PollKeyIdle() {
  if (host_) {
    if (keys_.empty()) {
      host_->Idle();
    } else {
      host_->Pump();
    }
  }
  return TakeKey();
}

std::optional<std::uint8_t> EmulatedPc::PollKeyEditorCycle() {
  ++editorCycleReads_;
  // Cleared again however the read ends (a host may end the program in it).
  struct AtCycle {
    bool& flag;
    explicit AtCycle(bool& f) : flag(f) { flag = true; }
    ~AtCycle() { flag = false; }
  } atCycle(atEditorCycleRead_);
  return PollKeyIdle();
}

}  // namespace platform
