// The editor's keys: cursor moves, scrolling, and the editing operations on the
// 256 fixed-width lines of the SceneText.
#pragma once

#include "console/console.h"
#include "editor/editor_state.h"
#include "scene/scene_text.h"

namespace editor {

// Acts on one key read by the editor cycle; returns true for Esc (leave the
// editor). Keys without a meaning change nothing.
bool ApplyEditorKey(scene::SceneText& text, EditorState& es, console::Key key);

// Length of a line: the characters up to and including its last non-blank.
int LineLength(const scene::SceneLine& line);

}  // namespace editor
