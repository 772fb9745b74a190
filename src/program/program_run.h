// What every run of the program stands on, in a window, headless or in the
// browser: the emulated PC, the program's state over it and the host's DOS
// files, with the command tail and the threads; then the program once, with
// the front end attached for as long as it runs.
#pragma once

#include <string>

#include "platform/dos_files.h"
#include "platform/emulated_pc.h"
#include "platform/host.h"
#include "program/program_state.h"

namespace program {

// How many threads a run may use unless told: every core the machine
// reports, or one in the browser build without a pool of web workers.
int DefaultThreads();

class ProgramRun {
 public:
  ProgramRun(platform::DosFiles& files, std::string commandTail, int threads);
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Runs the program once with `host` showing its screen and feeding its
  // input, and returns the exit status (RunProgram's); the host is detached
  // again however the run ends.
  int Run(platform::Host& host);

  platform::EmulatedPc pc;
  ProgramState state;
};

}  // namespace program
