// Camera rays and a preview row through the display's own camera model.
#include "traced_rays.h"

#include <algorithm>
#include <array>

#include "display/camera.h"
#include "display/preview.h"
#include "fuzz_check.h"

namespace fuzz {
namespace {

// At worst some seconds of tracing per input in the sanitizer build; a scene
// of a dozen objects with mirrors and glass still gets every ray.
constexpr std::int64_t kTestBudget = 200'000'000;

struct CameraCase {
  float x, y, z;
  std::int16_t xang, yang;
};
// The last camera's angles lie on both sides of 0..255: LookUpCameraBasis masks -20 to 236 and 300
// to 44, so its rays exercise that wrap.
constexpr std::array<CameraCase, 3> kCameras = {{
    {0, 0, 0, 0, 0},  // the batch render's camera
    {3, 2, -10, 16, 240},
    {-5, 1, 4, -20, 300},
}};
constexpr std::array<float, 3> kRowsV = {0.75f, 0.0f, -0.75f};
constexpr std::array<float, 3> kColumnsU = {-1.0f, 0.0f, 1.0f};
// Three cameras times three rows times three columns. TraceRays caps its count with this, so a
// longer array without a larger number here would leave the added rays untraced.
constexpr int kCameraRays = 27;

// A preview window 32 pixels wide: the whole range of u in a fifth of the
// rays of the editor's 160.
constexpr int kPreviewLeft = 80, kPreviewRight = 111, kPreviewRow = 50;
// Both edge columns count: 111 - 80 + 1 = 32.
constexpr int kPreviewRays = kPreviewRight - kPreviewLeft + 1;

// Adds one table's objects to `solids` and raises the flags. The flags are only ever set, so
// successive calls gather the answer for the whole scene.
template <typename Solid>
void Survey(const std::vector<Solid>& table, std::int16_t count, std::int64_t& solids,
            bool& mirrors, bool& seeThrough) {
  // Objects sit in slots 1 to count, so the last usable index is size - 1. An empty table or a
  // negative count makes n negative: the loop is skipped and the sum below adds 0.
  const int n = std::min<int>(count, static_cast<int>(table.size()) - 1);
  for (int j = 1; j <= n; ++j) {
    const scene::SurfaceProps& p = table[static_cast<std::size_t>(j)].surface;
    mirrors = mirrors || p.reflectivity != 0;
    seeThrough = seeThrough || p.opacity != 1;
  }
  solids += std::max(n, 0);
}

void TraceCameraRays(program::ProgramState& state, int count) {
  const tracer::TraceInputs in{state.scene, state.tables, state.bumpMap};
  int traced = 0;
  for (const CameraCase& c : kCameras) {
    const scene::Camera camera{c.x, c.y, c.z, c.xang, c.yang};
    const display::CameraBasis basis = display::LookUpCameraBasis(state.tables, camera);
    for (const float v : kRowsV) {
      for (const float u : kColumnsU) {
        // Tested before the ray is traced, so a count of 0 traces nothing and a count of 27 never
        // stops early. A smaller count drops the last cameras first.
        if (traced++ == count) return;
        CheckRayColor(display::TraceCameraRay(in, camera, basis, u, v));
      }
    }
  }
}

void TracePreviewRow(program::ProgramState& state, platform::EmulatedPc& pc) {
  display::RenderPreview(state, kPreviewLeft, kPreviewRow, kPreviewRight, kPreviewRow);
  const auto screen = pc.FrameBuffer();
  for (int offset = 0; offset < platform::EmulatedPc::kFrameBufferBytes; ++offset) {
    const int x = offset % 320, y = offset / 320;
    const std::uint8_t pixel = screen[static_cast<std::size_t>(offset)];
    // The window covers offsets 320 * 50 + 80 = 16080 to 16111, both included.
    if (y == kPreviewRow && x >= kPreviewLeft && x <= kPreviewRight) {
      Check(pixel >= 192 && pixel <= 254, "preview: a grey of the ramp in every pixel of the row");
    } else {
      Check(pixel == 0, "preview: nothing drawn outside its row");
    }
  }
}

}  // namespace

void CheckRayColor(tracer::RayColor c) {
  Check(c.red >= 0 && c.red <= 31, "ray colour: red within 0..31");
  Check(c.green >= 0 && c.green <= 63, "ray colour: green within 0..63");
  Check(c.blue >= 0 && c.blue <= 31, "ray colour: blue within 0..31");
}

// An upper bound from the object counts and two surface properties, without tracing: one mirror or
// one see-through object makes the whole scene count as such.
std::int64_t WorstCaseTestsPerRay(const scene::Scene& s) {
  std::int64_t solids = 0;
  bool mirrors = false, seeThrough = false;
  const scene::ObjectCounts& c = s.counts;
  Survey(s.spheres, c.sphereCount, solids, mirrors, seeThrough);
  Survey(s.planes, c.planeCount, solids, mirrors, seeThrough);
  Survey(s.triangles, c.triangleCount, solids, mirrors, seeThrough);
  Survey(s.boxes, c.boxCount, solids, mirrors, seeThrough);
  Survey(s.cones, c.coneCount, solids, mirrors, seeThrough);
  Survey(s.cylinders, c.cylinderCount, solids, mirrors, seeThrough);
  const std::int64_t lights = std::max<std::int64_t>(c.lightCount, 0);
  const std::int64_t passes = mirrors ? tracer::kMaxBounces : 1;
  std::int64_t calls = passes;  // TraceRay's passes at depth 0
  if (seeThrough) {
    std::int64_t level = passes;
    // Each pass of one depth can start a ray at the next, which has its own passes. With 16 passes
    // and four depths the sum is 16 + 256 + 4096 + 65536 = 69904 calls.
    for (int depth = 1; depth < tracer::kMaxTraceDepth; ++depth) {
      level *= passes;
      calls += level;
    }
  }
  // The added ones keep the result at 1 or more even for an empty scene, and TraceRays divides by
  // it.
  return calls * (solids + 1) * (lights + 1);
}

void TraceRays(program::ProgramState& state, platform::EmulatedPc& pc) {
  const std::int64_t perRay = WorstCaseTestsPerRay(state.scene);
  // Rounds down, so a ray that could cost more than the whole budget gives 0 and nothing is
  // traced.
  const std::int64_t affordable = kTestBudget / perRay;
  TraceCameraRays(state, static_cast<int>(std::min<std::int64_t>(affordable, kCameraRays)));
  // The preview row runs whole or not at all, and only when all 27 camera rays fit as well: 27 +
  // 32 = 59 rays.
  if (affordable >= kCameraRays + kPreviewRays) TracePreviewRow(state, pc);
}

}  // namespace fuzz
