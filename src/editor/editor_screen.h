// One complete editor frame in the ScreenBuffer: the camera panel, the scene
// panel, the text view with its cursor cell, the buttons, the hover highlight
// and, on top, the mouse cursor picture.
#pragma once

#include <cstdint>
#include <string>

#include "editor/editor_state.h"

namespace editor {

// Draws onto a freshly cleared ScreenBuffer, the mouse at (mouseX, mouseY).
void DrawEditorScreen(EditorSession& state, int mouseX, int mouseY);
// The 16 rows of 40 columns from TopLine and LeftColumn.
void DrawTextView(EditorSession& state);

// A camera value as the panel shows it after its label: a blank before a value
// that is not negative, the minus sign before one that is, and no decimal
// point for a whole number.
std::string CameraValueText(float value);
std::string CameraValueText(std::int16_t value);

}  // namespace editor
