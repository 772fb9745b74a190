// Entry point of the web page, the browser's main.cpp: the browser build has no
// headless front end (its PNG writer needs libpng) and no host options. The
// page passes the words of the command tail (from its address: the scene and
// "nogui"); the DOS current directory is the page's folder (the examples and
// the files kept in the browser) and the data folder comes with the page. The
// page may start the program again once it has ended.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/camera.h"
#include "display/render.h"
#include "display/trace_ahead.h"
#include "display/vesa.h"
#include "frontend/common/host_camera.h"
#include "frontend/web/saved_files.h"
#include "frontend/web/web_host.h"
#include "platform/escaped_text.h"
#include "platform/host_dos_files.h"
#include "program/program_run.h"
#include "program/scene_argument.h"
#include "program/scene_diagnostics.h"
#include "program/startup.h"
#include "scene/float_text.h"
#include "scene/scene_load.h"
#include "scene/scene_reader.h"
#include "scene/scene_save.h"
#include "scene/scene_text.h"

// The page's side (web_library.js).
extern "C" {
void retroray_start_camera(char* out, int size);
void retroray_program_ended(int status);
}

namespace {

// Set up by the page before the program starts: its current folder and the
// data folder; and the example scenes as they come with the page.
constexpr const char* kCurrentDir = "/dos";
constexpr const char* kDataDir = "/data";
constexpr const char* kExamplesDir = "/scenes";

// The pass a render is in, from the camera rays traced so far: after pass k
// every block of its grid has been traced, this pass or an earlier one.
int PassOf(std::int64_t traced, int width, int height) {
  constexpr int kPasses = static_cast<int>(std::size(display::kPassBlockSizes));
  for (int k = 0; k < kPasses; ++k) {
    const int b = display::kPassBlockSizes[k];
    const std::int64_t blocks = std::int64_t{(width + b - 1) / b} * ((height + b - 1) / b);
    if (traced < blocks) return k + 1;
  }
  return kPasses;
}

// The text as SaveScene writes it (each line without its trailing blanks, CR
// LF after each), without the blank lines at its end: loaded, the file gives
// the same text.
std::string FileBytes(const scene::SceneText& text) {
  std::string bytes;
  std::size_t used = 0;
  for (int i = 0; i < scene::kSceneLines; ++i) {
    const std::string_view line = scene::TrimmedLine(text.Line(i));
    bytes += line;
    bytes += "\r\n";
    if (!line.empty()) used = bytes.size();
  }
  bytes.resize(used);
  return bytes;
}

// The browser runs WebAssembly first as a quick translation, several times
// slower than the code it makes of a function that has run for a while, which
// it makes on threads of its own. A first render would run mostly on the slow
// code; so while the editor first waits, the camera rays of the full render's
// 8-pixel pass over the example showcase (every object kind, texture and bump)
// are traced on every thread and dropped. The example as it came with the
// page and the shipped textures: nothing the user keeps can make it fail.
void WarmUpTracer(const display::DisplayState& state) {
  platform::HostDosFiles files(kExamplesDir, kDataDir);
  scene::SceneText text;
  std::string name;
  scene::LoadScene(files, text, name, "showcase.scn");
  const auto scene = std::make_unique<scene::Scene>();
  scene::BuildScene(text, *scene, files);
  const scene::Camera camera{};
  display::TraceAhead ahead({*scene, state.tables, state.bumpMap}, camera, state.threads,
                            &display::PackPixel565);
  const display::ScreenSize screen{640, 480, 639, 479};
  constexpr int kBlock = 8;
  const display::RayGrid grid{640 / kBlock, 480 / kBlock, display::PassStepsFor(screen, kBlock), 0};
  ahead.Begin(std::span(&grid, 1), display::LookUpCameraBasis(state.tables, camera));
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) ahead.Take(0, column, row);
  }
}

// The camera a link gives ("camera=X,Y,Z,XANG,YANG"), read as --camera reads
// its five numbers, so that the link and the native program make the same
// picture. A link cannot be refused as a command line is: a camera it gets
// wrong is said on standard error and the picture starts from the origin.
scene::Camera StartCamera(std::string_view text) {
  if (text.empty()) return {};
  std::vector<std::string> words;
  for (std::size_t at = 0;;) {
    const std::size_t comma = text.find(',', at);
    words.emplace_back(text.substr(at, comma - at));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  std::string error;
  const std::optional<frontend::HostCamera> c = frontend::ReadHostCamera(words, error);
  if (c) return scene::Camera{c->Xcam, c->Ycam, c->Zcam, c->Xang, c->Yang};
  std::fprintf(stderr, "retroray: the link's camera: %s; the camera starts at the origin\n",
               platform::EscapedText(error).c_str());
  return {};
}

// The camera as StartCamera reads it back: each value in its shortest exact
// form, a negative zero as 0.
std::string CameraText(const scene::Camera& camera) {
  std::string text;
  for (const float c : {camera.Xcam, camera.Ycam, camera.Zcam}) {
    text += scene::ShortestFloatText(c == 0 ? 0.0f : c);
    text += ',';
  }
  return text + std::to_string(camera.Xang) + ',' + std::to_string(camera.Yang);
}

int Run(const std::string& commandTail) {
  char cameraWords[256];
  retroray_start_camera(cameraWords, sizeof cameraWords);
  const scene::Camera startCamera = StartCamera(cameraWords);
  // The scene warnings, as the native program prints them, go to standard
  // error, which the page shows under the screen; the scene is named as
  // typed, as the native program names it.
  // A render without the editor takes its picture from the start camera, so
  // its warnings are those of that camera, as natively.
  std::optional<scene::Camera> pictureCamera;
  if (program::ReadCommandTail(commandTail).batch) pictureCamera = startCamera;
  program::SceneDiagnostics diagnostics(stderr, kCurrentDir, kDataDir, pictureCamera);
  diagnostics.ReportStartScene(program::SceneWord(commandTail));
  platform::HostDosFiles hostFiles(kCurrentDir, kDataDir);
  frontend::SavedFiles files(hostFiles, kCurrentDir);
  program::ProgramRun run(files, commandTail, program::DefaultThreads());
  program::ProgramState& state = run.state;
  state.startCamera = startCamera;
  frontend::WebHost host(run.pc);

  state.sceneBuilt = [&](const scene::SceneText& text, std::string_view name) {
    diagnostics.ReportText(text, name);
    host.WorkStarted();
  };
  state.renderProgress = [&](std::int64_t traced, std::int64_t, bool finished) {
    constexpr int kPasses = static_cast<int>(std::size(display::kPassBlockSizes));
    host.ShowPass(
        finished ? kPasses : PassOf(traced, state.screen.ScreenWidth, state.screen.ScreenHeight),
        kPasses);
  };
  // The text as the scene file last read or saved left it. A load fills the
  // text after the file is closed, so the copy is taken at the next poll.
  scene::SceneText kept;
  bool keepPending = false;
  files.sceneFileDone = [&] { keepPending = true; };
  host.beforeInput = [&] {
    if (!keepPending) return;
    keepPending = false;
    kept = state.sceneText;
  };
  host.unsavedChanges = [&] { return !keepPending && kept.lines != state.sceneText.lines; };
  host.sceneFileName = [&] { return state.sceneFileName; };
  host.sceneText = [&] { return FileBytes(state.sceneText); };
  host.cameraText = [&] { return CameraText(state.camera); };
  host.editorFirstWaits = [&] { WarmUpTracer(state); };
  return run.Run(host);
}

}  // namespace

int main(int argc, char** argv) {
  // The WebAssembly runtime starts with the file-creation mask 0777, which
  // would leave every file the program saves without read permission; a
  // process on a PC's system starts with 022.
  umask(022);
  // Relative to the current folder, the warnings name a scene as the program
  // does ("glass.scn:3: warning: ...").
  if (chdir(kCurrentDir) != 0) {
    std::fprintf(stderr, "retroray: %s: %s\n", kCurrentDir, std::strerror(errno));
  }
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  int status = 3;
  try {
    status = Run(tail);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "retroray: %s\n", e.what());
  }
  retroray_program_ended(status);
  return status;
}
