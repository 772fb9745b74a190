// ProgramState: every datum the program shares, created once by start-up and
// passed by reference; tests create their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "display/display_state.h"
#include "editor/editor_state.h"
#include "platform/machine.h"
#include "scene/scene.h"
#include "scene/scene_text.h"
#include "tables/tables.h"

namespace tracer {
struct RayTally;
}  // namespace tracer

namespace program {

struct ProgramState {
  explicit ProgramState(platform::Machine m) : machine(m) {}

  display::VesaScreen Screen() { return {machine, screen, vesa}; }
  editor::Canvas Canvas() { return {machine, tables, screenBuffer, cursorImage}; }

  platform::Machine machine;
  tables::LookupTables tables;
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
  int threads = 1;                // how many threads the renderers may use
  // Counts the rays of a render with one thread (benchmarks); a render on
  // several threads leaves it alone.
  tracer::RayTally* rayTally = nullptr;

  // Set by the front end, never read by the program itself.
  // The camera start-up begins with: the origin looking along +z unless the
  // host was given another.
  scene::Camera startCamera;
  // Told the text before every scene build (the batch render, each editor
  // render and preview), with the name of the current scene file; the front
  // end reports on it.
  std::function<void(const scene::SceneText& text, std::string_view sceneFileName)> sceneBuilt;
  // Told how many of a full render's camera rays are traced, after every block
  // row and once more when the render's passes end (then traced may fall
  // short of total, when keys cut passes short).
  std::function<void(std::int64_t traced, std::int64_t total, bool finished)> renderProgress;
};

// Before a scene build: the front end, when it listens, is told the text.
inline void AnnounceSceneBuild(const ProgramState& state) {
  if (state.sceneBuilt) state.sceneBuilt(state.sceneText, state.sceneFileName);
}

}  // namespace program
