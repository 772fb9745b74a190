// The display's state: the size of the current screen, the VESA bank cache,
// and the two together with the machine (what the VESA functions touch); and
// DisplayState, all that a render and a preview take.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "scene/scene.h"
#include "scene/scene_text.h"
#include "tables/tables.h"

namespace tracer {
struct RayTally;
}  // namespace tracer

namespace display {

struct ScreenSize {
  std::int16_t ScreenWidth = 320;
  std::int16_t ScreenHeight = 200;
  std::int16_t ScreenMaxX = 319;
  std::int16_t ScreenMaxY = 199;
};

// The sizes of a picture traced without the screen (--export): at least two
// columns and rows, since the camera spreads its rays from one edge to the
// other, and at most samples x samples rays per pixel.
constexpr int kMinPictureSide = 2;
constexpr int kMaxPictureSide = 16384;
constexpr int kMaxSamples = 16;
// Bits a pixel of an exported picture may have: the screen's high colour
// (5:6:5 widened to 8 bits a channel), or the tracer's colour before its
// rounding to 5:6:5 at 8 or 16 bits a channel.
constexpr int kPictureDepths[] = {16, 24, 48};
// An animation's frames are numbered from 0 up to at most this.
constexpr int kMaxAnimationFrame = 999999;

struct VesaState {
  std::int16_t CurrentBank = 0;  // the 64 KB piece of video memory the window shows
  std::int16_t BankFactor = 1;   // bank number -> window position for the BIOS
};

struct VesaScreen {
  platform::Machine& machine;
  ScreenSize& screen;
  VesaState& vesa;
};

// What the renderers and the preview work on: the machine and its screen,
// the tables, the scene text, the scene built from it and the camera, the
// bump map, how many threads may trace, and what the front end listens
// with. The editor's state and the program's whole state build on it.
struct DisplayState {
  explicit DisplayState(platform::Machine m) : machine(m) {}

  VesaScreen Screen() { return {machine, screen, vesa}; }

  platform::Machine machine;
  tables::LookupTables tables;
  scene::BumpMap bumpMap{};
  scene::SceneText sceneText;
  scene::Scene scene;
  scene::Camera camera;
  std::string sceneFileName;
  ScreenSize screen;
  VesaState vesa;
  int threads = 1;  // how many threads the renderers may use
  // Counts the rays of a render with one thread (benchmarks); a render on
  // several threads leaves it alone.
  tracer::RayTally* rayTally = nullptr;

  // Set by the front end, never read by the program itself.
  // Told the text before every scene build (the batch render, each editor
  // render and preview, the export), with the name of the current scene
  // file; the front end reports on it.
  std::function<void(const scene::SceneText& text, std::string_view sceneFileName)> sceneBuilt;
  // Told how many of a full render's camera rays are traced, after every block
  // row and once more when the render's passes end (then traced may fall
  // short of total, when keys cut passes short).
  std::function<void(std::int64_t traced, std::int64_t total, bool finished)> renderProgress;
};

}  // namespace display
