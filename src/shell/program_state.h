// ProgramState: every datum the program shares, created once by start-up and
// passed by reference; tests create their own.
#pragma once

#include <cstdint>
#include <string>

#include "display/display_state.h"
#include "editor/editor_state.h"
#include "platform/machine.h"
#include "scene/scene.h"
#include "scene/scene_text.h"
#include "shell/tables.h"

namespace tracer {
struct RayTally;
}  // namespace tracer

namespace shell {

struct ProgramState {
  explicit ProgramState(platform::Machine m) : machine(m) {}

  display::VesaScreen Screen() { return {machine, screen, vesa}; }
  editor::Canvas Canvas() { return {machine, tables, screenBuffer, cursorImage}; }

  platform::Machine machine;
  LookupTables tables;
  scene::CursorImage cursorImage{};
  scene::BumpMap bumpMap{};
  scene::SceneText sceneText;
  scene::Scene scene;
  scene::Camera camera;
  std::string sceneFileName;
  std::string commandTail;
  display::ScreenSize screen;
  display::VesaState vesa;
  editor::BlockImage screenBuffer;
  editor::BlockImage previewSaveBuffer;
  editor::EditorState editorState;
  std::int16_t mousePresent = 0;  // the mouse reset's answer (-1 installed); not acted on
  int threads = 1;  // how many threads the renderers may use
  // Counts the rays of a render with one thread (benchmarks); a render on
  // several threads leaves it alone.
  tracer::RayTally* rayTally = nullptr;
};

}  // namespace shell
