// The interactive editor: one polling loop that reads the mouse, redraws and
// shows the whole frame, acts on the left button and then on at most one key.
#pragma once

#include "editor/mouse.h"
#include "program/program_state.h"

namespace editor {

// Runs until Esc. The view and the text cursor start at the top-left; the
// insert flag keeps its value from earlier runs.
void RunEditor(program::ProgramState& state);

// What one cycle does with the left button held at the mouse position.
void ActOnMouse(program::ProgramState& state, const MouseState& mouse);

}  // namespace editor
