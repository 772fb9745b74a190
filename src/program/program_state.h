// ProgramState: every datum the program shares, created once by start-up and
// passed by reference; tests create their own. Each layer's functions take
// only their part of it: the renderers a display::DisplayState, the editor an
// editor::EditorSession; what only start-up reads is added here.
#pragma once

#include <cstdint>
#include <string>

#include "editor/editor_state.h"
#include "platform/machine.h"
#include "scene/scene.h"

namespace program {

struct ProgramState : editor::EditorSession {
  using EditorSession::EditorSession;

  std::string commandTail;
  std::int16_t mousePresent = 0;  // the mouse reset's answer (-1 installed); not acted on

  // Set by the front end: the camera start-up begins with, the origin
  // looking along +z unless the host was given another.
  scene::Camera startCamera;
};

}  // namespace program
