// The scene warnings as a person at a terminal gets them: the checker's
// findings on standard error, GCC style ("glass.scn:12: warning: ..."), for
// --check and for the texts the program builds.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_dos_files.h"
#include "scene/scene.h"
#include "scene/scene_check.h"
#include "scene/scene_text.h"

namespace program {

// --check of one scene file, named as on the command line: a name with a
// folder is a host path from the working directory, a plain name is looked
// for in `dir` (the --dir folder; the working directory when empty), the file
// name matched without regard to case as the program matches it. Textures
// are looked for in `dir` when given, else beside the file, then in the data
// folder. Warnings go to `out` (none when it is null), a file that cannot be
// read is said on standard error. Returns 0 when there is nothing to say, 1
// after warnings, 2 when the file cannot be read.
// `camera` is the one the batch render would look from.
int CheckSceneFile(std::FILE* out, std::string_view file, const std::filesystem::path& dir,
                   const std::filesystem::path& dataDir, const scene::Camera& camera = {});

// The warnings of a run, each distinct text reported once.
class SceneDiagnostics {
 public:
  // Over the run's DOS current directory and data folder: names resolve as the
  // program resolves them and textures are looked for as a render looks for
  // them (through a file layer of its own, so the program's open file is never
  // disturbed).
  // `camera`, when given, is the one every picture of the run is taken from.
  SceneDiagnostics(std::FILE* out, const std::filesystem::path& dir,
                   const std::filesystem::path& dataDir,
                   std::optional<scene::Camera> camera = std::nullopt);
  ~SceneDiagnostics();
  SceneDiagnostics(const SceneDiagnostics&) = delete;
  SceneDiagnostics& operator=(const SceneDiagnostics&) = delete;

  // The scene file named on the command line, before start-up loads it: a
  // name it will not load, a file it will not find, and the file's own
  // warnings (lines cut or not read, then its text).
  void ReportStartScene(std::string_view name);
  // The same on a thread of its own, while start-up goes on (a batch render
  // builds the scene a moment later, and checking it takes about as long as
  // the rest of start-up). Its warnings come before anything else these
  // diagnostics print; whoever else writes to standard error calls
  // AwaitStartScene first, so they come before that too.
  void ReportStartSceneAside(std::string name);
  void AwaitStartScene();
  // A text about to be built, under the name of the scene file it came from.
  void ReportText(const scene::SceneText& text, std::string_view sceneFileName);

 private:
  // What the checker knows beyond a text: how textures are found, their
  // names (listed at the first check), the camera.
  scene::CheckContext Context();
  // The file as a person would name it: the host path, relative to the working
  // directory where that is shorter.
  std::string Label(std::string_view dosName) const;
  // The start scene's warning when it will not be loaded (a name too long, a
  // file missing or empty), and true; false when the file has content.
  bool ReportUnloadedStartScene(std::string_view name);
  // The warnings of a start scene file with content: its lines and its text.
  void ReportStartSceneLines(std::string_view name);
  // True the first time this text is seen.
  bool FirstTime(const scene::SceneText& text);

  std::FILE* out_;
  std::filesystem::path dir_, dataDir_;
  platform::HostDosFiles files_;
  std::optional<std::vector<std::string>> textureNames_;
  std::optional<scene::Camera> camera_;
  std::set<std::uint64_t> reported_;
  // ReportStartSceneAside's thread and the name it reports; AwaitStartScene
  // waits for it to be done with the scene, and the end joins it.
  pthread_t startScene_{};
  bool startSceneJoinable_ = false;
  std::string startSceneName_;
  std::atomic<bool> startSceneDone_{true};
};

}  // namespace program
