// The interactive editor: one polling loop that reads the mouse, redraws and
// shows the whole frame, acts on the left button and then on at most one key.
#pragma once

#include "editor/editor_state.h"
#include "editor/mouse.h"

namespace editor {

// Runs until Esc. The view and the text cursor start at the top-left; the
// insert flag keeps its value from earlier runs.
void RunEditor(EditorSession& state);

// What one cycle does with the left button held at the mouse position.
void ActOnMouse(EditorSession& state, const MouseState& mouse);

}  // namespace editor
