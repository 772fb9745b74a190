// The set-up every run shares, and the program once on it.
#include "program/program_run.h"

#include <thread>
#include <utility>

#include "program/startup.h"

namespace program {

int DefaultThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 1;
#else
  // In the browser build with threads, the page starts one worker per core
  // before the program runs.
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
#endif
}

ProgramRun::ProgramRun(platform::DosFiles& files, std::string commandTail, int threads)
    : state(pc.Connect(files)) {
  pc.RecordBiosCalls(false);  // nothing here reads them
  state.commandTail = std::move(commandTail);
  state.threads = threads;
}

int ProgramRun::Run(platform::Host& host) {
  struct Attached {
    explicit Attached(platform::EmulatedPc& p, platform::Host& h) : pc(p) { pc.SetHost(&h); }
    ~Attached() { pc.SetHost(nullptr); }
    platform::EmulatedPc& pc;
  } attached(pc, host);
  return RunProgram(state);
}

}  // namespace program
