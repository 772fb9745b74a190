// Export speed: the showcase traced straight into rows, as --export does it,
// at 1920x1440 with 4x4 rays per pixel, with all cores; and at 640x480 with
// one ray per pixel, the batch render's picture without the screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include "display/picture_export.h"
#include "platform/emulated_pc.h"
#include "platform/host_dos_files.h"
#include "program/program_state.h"
#include "scene/image_file.h"
#include "scene/scene_load.h"
#include "scene/scene_reader.h"
#include "tables/tables.h"

namespace {

namespace fs = std::filesystem;

void ExportShowcase(benchmark::State& bench, int width, int height, int samples) {
  platform::EmulatedPc pc;
  platform::HostDosFiles files(fs::path(RETRORAY_SOURCE_DIR) / "scenes", RETRORAY_DATA_DIR);
  program::ProgramState state(pc.Connect(files));
  tables::BuildAngleTables(state.tables);
  scene::LoadImageFile(files, "raybump.bsv", scene::ImageBytes(state.bumpMap));
  scene::LoadScene(files, state.sceneText, state.sceneFileName, "showcase.scn");
  scene::BuildScene(state.sceneText, state.scene, files);
  const display::PictureRows picture({state.scene, state.tables, state.bumpMap}, state.tables,
                                     state.camera, width, height, samples);
  const int threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  std::int64_t rows = 0;
  for (auto _ : bench) {
    display::RenderPictureRows(picture, threads, [&](int, std::span<const std::uint8_t> rgb) {
      benchmark::DoNotOptimize(rgb.data());
      ++rows;
      return true;
    });
  }
  bench.counters["threads"] = threads;
  bench.counters["camera_rays_per_s"] = benchmark::Counter(
      static_cast<double>(rows) * width * samples * samples, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(ExportShowcase, 1920x1440_4x4, 1920, 1440, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(ExportShowcase, 640x480_1x1, 640, 480, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
