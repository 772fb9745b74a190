// The program's entry and exit: start-up, the run mode chosen by the command
// tail, and the end through text mode.
#pragma once

#include <string>
#include <string_view>

#include "shell/program_state.h"

namespace program {

// What the command tail asks for.
struct CommandLine {
  std::string sceneFileName;  // upper case; empty loads nothing
  bool batch = false;         // "nogui" somewhere after the file name
};

// Leading blanks dropped, a-z made upper case, the first word the scene file
// name; the rest (or, for a single word, that word) tested for "nogui".
CommandLine ReadCommandTail(std::string_view tail);

// Runs the whole program on `state` (its machine and state.commandTail) and
// returns the exit status: 0 after the normal end through text mode, or the
// status of an end from anywhere (a fatal file or display error, a closed
// window, a script that has run out).
int RunProgram(shell::ProgramState& state);

}  // namespace program
