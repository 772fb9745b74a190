// The BIOS keyboard queue. An ordinary key is its character code; an extended
// key is two codes, 0 and then the scan code.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

namespace scan {
constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                       kDown = 80, kPgDn = 81, kInsert = 82, kDelete = 83;
}  // namespace scan

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // A check between pieces of work (the renderers' between-block polls): never
  // waits; a key typed earlier is returned once.
  virtual std::optional<std::uint8_t> PollKey() = 0;
  // The read of a loop that has nothing to do until input comes (the editor
  // cycle, an input field, a wait for a key). Still never waits for a key, but
  // first lets the front end run when the queue is empty: the window presents
  // the screen and paces the loop, a script takes its next step.
  virtual std::optional<std::uint8_t> PollKeyIdle() = 0;
  // The editor's read at the end of each cycle, after the cycle has shown its
  // frame: PollKeyIdle, and the front end can tell this wait from the others
  // (a script's screenshot right after a field closed waits for the next frame).
  virtual std::optional<std::uint8_t> PollKeyEditorCycle() = 0;

  // True while PollKey could only return nothing and do nothing: no key is
  // queued and no front end wants to run at a poll. The renderers poll after
  // every block, hundreds of thousands of times a picture, so they read this
  // inline first and call PollKey only when it is false.
  bool NothingToPoll() const { return nothingToPoll_; }

 protected:
  // Kept up to date by the implementation at every change of its queue or
  // front end; false (always call PollKey) unless it does.
  void SetNothingToPoll(bool nothing) { nothingToPoll_ = nothing; }

 private:
  bool nothingToPoll_ = false;
};

}  // namespace platform
