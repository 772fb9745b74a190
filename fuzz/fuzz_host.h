// The front end of the editor target: each time the program waits for input
// it takes the next event of the fuzz input (keys, mouse moves, clicks, the
// button held or let go) and checks the editor's state; when the input has run
// out it ends the program, as the headless front end does. The renderers'
// between-block key checks find a key waiting, so a render or a preview that
// the input starts stops after its first ray of each pass: the target stays
// fast whatever scene it traces.
#pragma once

#include <cstdint>

#include "fuzz_input.h"
#include "platform/emulated_pc.h"
#include "platform/host.h"
#include "program/program_state.h"

namespace fuzz {

class FuzzHost final : public platform::Host {
 public:
  FuzzHost(platform::EmulatedPc& pc, const program::ProgramState& state, ByteReader events)
      : pc_(pc), state_(state), events_(events) {}

  void Pump() override;
  void Idle() override;
  int EventsTaken() const { return eventsTaken_; }

 private:
  void NextEvent();

  platform::EmulatedPc& pc_;
  const program::ProgramState& state_;
  ByteReader events_;
  int eventsTaken_ = 0;
};

// The ranges the editor's keys and clicks keep, and the buffers' sizes.
void CheckEditorState(const program::ProgramState& state);

}  // namespace fuzz
