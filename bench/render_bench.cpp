// Render speed: every example scene (scenes/*.scn) rendered whole, six passes
// at 640x480 on the emulated VESA screen, with one thread and with all cores.
// Reports the time of one render, the camera rays traced per second, and all
// rays per second: camera, mirrored and transmitted rays plus shadow rays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "display/render.h"
#include "display/vesa.h"
#include "platform/emulated_pc.h"
#include "platform/host_dos_files.h"
#include "program/program_state.h"
#include "scene/image_file.h"
#include "scene/scene_load.h"
#include "scene/scene_reader.h"
#include "tables/tables.h"
#include "tracer/trace.h"

namespace {

namespace fs = std::filesystem;

// The machine as the batch mode has it just before the render: the tables,
// the bump map, the scene loaded from its file and built.
struct BatchMachine {
  explicit BatchMachine(const std::string& sceneName)
      : files(fs::path(RETRORAY_SOURCE_DIR) / "scenes", RETRORAY_DATA_DIR),
        state(pc.Connect(files)) {
    pc.EchoPrintedLines(false);
    console::SetGraphicsMode(state.machine);
    tables::BuildAngleTables(state.tables);
    scene::LoadImageFile(files, "raybump.bsv", scene::ImageBytes(state.bumpMap));
    scene::LoadScene(state.machine.files, state.sceneText, state.sceneFileName, sceneName);
    scene::BuildScene(state.sceneText, state.scene, state.machine.files);
  }
  platform::EmulatedPc pc;
  platform::HostDosFiles files;
  program::ProgramState state;
};

int AllCores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

// The rays of one whole render, counted on one thread: the same for any
// number of threads, since every thread count gives the same picture.
tracer::RayTally CountRays(BatchMachine& machine) {
  tracer::RayTally tally;
  machine.state.threads = 1;
  machine.state.rayTally = &tally;
  display::InitVesaDisplay(machine.state.Screen());
  display::RenderPasses(machine.state);
  machine.state.rayTally = nullptr;
  return tally;
}

void RenderScene(benchmark::State& bench, const std::string& sceneName, int threads) {
  BatchMachine machine(sceneName);
  const tracer::RayTally perRender = CountRays(machine);
  machine.state.threads = threads;
  std::int64_t cameraRays = 0;
  for (auto _ : bench) {
    display::InitVesaDisplay(machine.state.Screen());
    cameraRays += display::RenderPasses(machine.state);
  }
  bench.counters["threads"] = threads;
  bench.counters["camera_rays_per_s"] =
      benchmark::Counter(static_cast<double>(cameraRays), benchmark::Counter::kIsRate);
  const auto renders = static_cast<double>(bench.iterations());
  bench.counters["rays_per_s"] =
      benchmark::Counter(renders * static_cast<double>(perRender.rays + perRender.shadowRays),
                         benchmark::Counter::kIsRate);
}

// Registered at start-up, one pair per scene file found.
const bool registered = [] {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::path(RETRORAY_SOURCE_DIR) / "scenes", ec)) {
    if (entry.path().extension() == ".scn" || entry.path().extension() == ".SCN") {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    for (const int threads : {1, AllCores()}) {
      benchmark::RegisterBenchmark(
          ("Render/" + name + "/threads:" + std::to_string(threads)).c_str(),
          [name, threads](benchmark::State& s) { RenderScene(s, name, threads); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MeasureProcessCPUTime();
    }
  }
  return true;
}();

}  // namespace
