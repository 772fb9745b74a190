// A program state on a fresh emulated PC in the VGA mode with the angle
// tables built, for the display tests. Files go to a temporary directory that
// is never read.
#pragma once

#include <filesystem>

#include "platform/emulated_pc.h"
#include "platform/host_dos_files.h"
#include "shell/program_state.h"

namespace display_test {

struct DisplayMachine {
  DisplayMachine()
      : files(std::filesystem::temp_directory_path(), std::filesystem::temp_directory_path()),
        state(pc.Connect(files)) {
    pc.EchoPrintedLines(false);
    platform::RegisterBlock regs;
    regs.ax = 0x0013;
    pc.Interrupt10(regs, false);
    pc.ClearBiosCalls();
  }

  platform::EmulatedPc pc;
  platform::HostDosFiles files;
  shell::ProgramState state;
};

}  // namespace display_test
