// Tracer speed: one camera ray per pixel of a 160x120 grid, on the showcase
// scene and on a scene of more than 100 objects, on one thread, with the
// light and camera buffers and without, each ray alone and in packets of
// four and eight; and the buffers' build.
// Reports rays per second (items_per_second); each ray counts once, however
// many mirror passes, transparency steps and shadow queries it takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "display/camera.h"
#include "platform/emulated_pc.h"
#include "platform/host_dos_files.h"
#include "program/program_state.h"
#include "scene/image_file.h"
#include "scene/scene_load.h"
#include "scene/scene_reader.h"
#include "tables/tables.h"
#include "tracer/camera_buffer.h"
#include "tracer/light_buffer.h"
#include "tracer/trace.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGridWidth = 160;
constexpr int kGridHeight = 120;

// Used while scenes/showcase.scn is not there: every kind once, with
// textures, bumps, a mirror, transparency, highlights and two lights.
const char* const kFallbackScene[] = {
    "plane",
    "normal 0 1 0",
    "d -3",
    "color 20 40 20",
    "reflectivity 0.3",
    "end",
    "sphere",
    "position -4 0 20",
    "radius 3",
    "color 31 10 10",
    "specularity 20 0.6",
    "end",
    "sphere",
    "position 3 -1 14",
    "radius 2",
    "color 10 20 31",
    "opacity 0.4",
    "end",
    "box",
    "p1 5 -3 22",
    "p2 9 3 26",
    "color 25 50 5",
    "texture marble",
    "end",
    "cylinder",
    "position -1 -3 28",
    "radius 2",
    "height 6",
    "color 20 60 31",
    "bumpity 1",
    "end",
    "cone",
    "position 8 -3 16",
    "radius 1.5",
    "height 4",
    "color 31 63 0",
    "end",
    "triangle",
    "p1 -8 -3 12",
    "p2 -2 -3 12",
    "p3 -5 3 12",
    "color 31 31 31",
    "end",
    "light",
    "position -10 15 -5",
    "color 40 80 40",
    "end",
    "light",
    "position 10 10 0",
    "color 10 20 10",
    "end",
};

// The floor and lights of the crowded scene; its objects are too many for
// the 256 lines of a scene text and are added as records (AddCrowd).
const char* const kCrowdBase[] = {
    "plane",           "normal 0 1 0", "d -3",  "color 20 40 20",
    "texture checker", "end",          "light", "position -20 30 -10",
    "color 30 60 30",  "end",          "light", "position 20 20 0",
    "color 12 24 12",  "end",          "light", "position 0 10 60",
    "color 8 16 8",    "end",
};

// 120 objects in rows on the floor: spheres, boxes, cylinders, cones and
// triangles, some shiny, some mirrors, some see-through, some bumpy.
void AddCrowd(scene::Scene& s) {
  for (int i = 0; i < 120; ++i) {
    const float x = static_cast<float>(i % 8) * 3 - 10.5f;
    const float z = static_cast<float>(i / 8) * 3 + 10;
    scene::SurfaceProps props;
    props.color = {static_cast<std::int16_t>(8 + i % 24),
                   static_cast<std::int16_t>(16 + (i * 7) % 48),
                   static_cast<std::int16_t>(31 - i % 20)};
    props.opacity = 1;
    switch (i % 5) {
      case 0:
        props.specularExponent = 30;
        props.specularStrength = 0.5f;
        s.spheres.push_back({{x, -2, z}, 1, props});
        break;
      case 1:
        props.reflectivity = 0.4f;
        s.boxes.push_back({{x - 1, -3, z - 1}, {x + 1, -1.5f, z + 1}, props});
        break;
      case 2:
        props.opacity = 0.6f;
        s.cylinders.push_back({{x, -3, z}, 0.8f, 2, props});
        break;
      case 3:
        props.bumpity = 0.5f;
        s.cones.push_back({{x, -3, z}, 1, 2.5f, props});
        break;
      default: {
        scene::Triangle t{{x - 1, -3, z}, {x + 1, -3, z}, {x, -1, z}, {}, 0, props};
        const tracer::Vec3 e1 = t.p2 - t.p1, e2 = t.p3 - t.p1;
        tracer::Vec3 n{e2.y * e1.z - e2.z * e1.y, e2.z * e1.x - e2.x * e1.z,
                       e2.x * e1.y - e2.y * e1.x};
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        t.normal = {n.x / length, n.y / length, n.z / length};
        t.d = t.normal.x * t.p1.x + t.normal.y * t.p1.y + t.normal.z * t.p1.z;
        s.triangles.push_back(t);
        break;
      }
    }
  }
  const auto count = [](const auto& table) { return static_cast<std::int16_t>(table.size() - 1); };
  s.counts.sphereCount = count(s.spheres);
  s.counts.boxCount = count(s.boxes);
  s.counts.cylinderCount = count(s.cylinders);
  s.counts.coneCount = count(s.cones);
  s.counts.triangleCount = count(s.triangles);
}

// The program state as the batch render has it: tables, bump map, the scene
// built from its text, the camera at the origin.
struct TraceMachine {
  TraceMachine()
      : files(fs::path(RETRORAY_SOURCE_DIR) / "scenes", RETRORAY_DATA_DIR),
        state(pc.Connect(files)) {
    pc.EchoPrintedLines(false);
    tables::BuildAngleTables(state.tables);
    scene::LoadImageFile(files, "raybump.bsv", scene::ImageBytes(state.bumpMap));
  }
  void Build(const std::vector<std::string>& lines) {
    state.sceneText.Clear();
    for (std::size_t i = 0; i < lines.size() && i < scene::kSceneLines; ++i) {
      state.sceneText.SetLine(static_cast<int>(i), lines[i]);
    }
    scene::BuildScene(state.sceneText, state.scene, state.machine.files);
  }
  platform::EmulatedPc pc;
  platform::HostDosFiles files;
  program::ProgramState state;
};

// The first argument 1 traces with the light and camera buffers the
// renderers build, 0 without; the second is the lanes of a packet of camera
// rays (1: each ray on its own, as TraceCameraRay; 4 or 8: a row's rays in
// packets as the renderers trace them, 8 only where the processor has AVX2,
// elsewhere one at a time).
void TraceGrid(benchmark::State& bench, TraceMachine& machine) {
  const scene::Camera& camera = machine.state.camera;
  const tracer::LightBuffer lights(machine.state.scene);
  const tracer::CameraBuffer view(machine.state.scene, {camera.Xcam, camera.Ycam, camera.Zcam});
  const bool buffers = bench.range(0) != 0;
  const auto lanes = static_cast<tracer::LanePath>(bench.range(1));
  const tracer::TraceInputs in{machine.state.scene,
                               machine.state.tables,
                               machine.state.bumpMap,
                               nullptr,
                               buffers ? &lights : nullptr,
                               buffers ? &view : nullptr,
                               lanes};
  const int width = static_cast<int>(lanes);
  const display::CameraBasis basis =
      display::LookUpCameraBasis(machine.state.tables, machine.state.camera);
  const float aspect = static_cast<float>(kGridHeight) / kGridWidth;
  std::int64_t rays = 0;
  int checksum = 0;
  for (auto _ : bench) {
    for (int y = 0; y < kGridHeight; ++y) {
      const float v = aspect - 2.0f * aspect * static_cast<float>(y) / kGridHeight;
      for (int x = 0; x < kGridWidth; x += width) {
        float us[tracer::kMaxPacket], vs[tracer::kMaxPacket];
        tracer::RayColor colors[tracer::kMaxPacket];
        const int n = std::min(width, kGridWidth - x);
        for (int i = 0; i < n; ++i) {
          us[i] = 2.0f * static_cast<float>(x + i) / kGridWidth - 1;
          vs[i] = v;
        }
        if (width == 1) {
          colors[0] = display::TraceCameraRay(in, machine.state.camera, basis, us[0], v);
        } else {
          display::TraceCameraRays(in, machine.state.camera, basis, us, vs, n, colors);
        }
        for (int i = 0; i < n; ++i) checksum += colors[i].red + colors[i].green + colors[i].blue;
      }
    }
    rays += kGridWidth * kGridHeight;
  }
  benchmark::DoNotOptimize(checksum);
  bench.SetItemsProcessed(rays);
}

void BM_TraceShowcase(benchmark::State& bench) {
  TraceMachine machine;
  if (fs::exists(fs::path(RETRORAY_SOURCE_DIR) / "scenes" / "showcase.scn")) {
    scene::LoadScene(machine.state.machine.files, machine.state.sceneText,
                     machine.state.sceneFileName, "showcase.scn");
    scene::BuildScene(machine.state.sceneText, machine.state.scene, machine.state.machine.files);
  } else {
    machine.Build({std::begin(kFallbackScene), std::end(kFallbackScene)});
  }
  TraceGrid(bench, machine);
}
BENCHMARK(BM_TraceShowcase)->ArgsProduct({{0, 1}, {1, 4, 8}})->Unit(benchmark::kMillisecond);

void BM_TraceCrowded(benchmark::State& bench) {
  TraceMachine machine;
  machine.Build({std::begin(kCrowdBase), std::end(kCrowdBase)});
  AddCrowd(machine.state.scene);
  TraceGrid(bench, machine);
}
BENCHMARK(BM_TraceCrowded)->ArgsProduct({{0, 1}, {1, 4, 8}})->Unit(benchmark::kMillisecond);

// The benchmark scene, whose whole render bench/compare.sh times, with the
// buffers and on each lane path.
void BM_TraceBench256(benchmark::State& bench) {
  TraceMachine machine;
  platform::HostDosFiles files(fs::path(RETRORAY_SOURCE_DIR) / "bench", RETRORAY_DATA_DIR);
  scene::LoadScene(files, machine.state.sceneText, machine.state.sceneFileName, "bench256.scn");
  scene::BuildScene(machine.state.sceneText, machine.state.scene, files);
  TraceGrid(bench, machine);
}
BENCHMARK(BM_TraceBench256)->ArgsProduct({{1}, {1, 4, 8}})->Unit(benchmark::kMillisecond);

// The light and camera buffers' build, as each render, preview and export
// makes them: the benchmark scene (argument 0) and the crowded scene (1).
void BM_BuffersBuild(benchmark::State& bench) {
  TraceMachine machine;
  if (bench.range(0) == 0) {
    platform::HostDosFiles files(fs::path(RETRORAY_SOURCE_DIR) / "bench", RETRORAY_DATA_DIR);
    scene::LoadScene(files, machine.state.sceneText, machine.state.sceneFileName, "bench256.scn");
    scene::BuildScene(machine.state.sceneText, machine.state.scene, files);
  } else {
    machine.Build({std::begin(kCrowdBase), std::end(kCrowdBase)});
    AddCrowd(machine.state.scene);
  }
  const scene::Camera& camera = machine.state.camera;
  for (auto _ : bench) {
    const tracer::LightBuffer lights(machine.state.scene);
    const tracer::CameraBuffer view(machine.state.scene, {camera.Xcam, camera.Ycam, camera.Zcam});
    benchmark::DoNotOptimize(lights.Culled().Words() + view.Culled().Words());
  }
}
BENCHMARK(BM_BuffersBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
