// The front end as the emulated PC sees it: the two moments when the program
// hands control to whatever shows the screen and feeds the input.
#pragma once

namespace platform {

class Host {
 public:
  virtual ~Host() = default;
  // Called on every keyboard poll, also between pieces of work, unless
  // WantsPump says otherwise: a window presents the screen and pumps its
  // events here, at most about 60 times a second (when its frame ticker has
  // raised a flag, so a busy loop stays cheap).
  virtual void Pump() = 0;
  // False for a front end whose Pump does nothing (its input comes only in
  // Idle): the polls between pieces of work then skip it, which keeps the
  // renderers' check after every block down to a look at the key queue.
  virtual bool WantsPump() const { return true; }
  // Called when the program waits for input and the key queue is empty: a
  // window presents, pumps events and sleeps until its next frame; a script
  // takes its next step. May end the program by throwing ProgramEnd.
  virtual void Idle() = 0;
};

}  // namespace platform
