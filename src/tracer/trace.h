// TraceRay: the colour seen along a ray, on the 5:6:5 scale.
#pragma once

#include <cstdint>

#include "scene/scene.h"
#include "tables/tables.h"
#include "tracer/packet_hit.h"
#include "tracer/vec3.h"

namespace tracer {

// How many rays a trace followed: nearest-hit queries (camera, mirrored and
// transmitted rays) and light-transmission queries (shadow rays). Kept only
// for the benchmarks' totals.
struct RayTally {
  std::int64_t rays = 0;
  std::int64_t shadowRays = 0;
};

// What the tracer reads; it never writes any of it, so many threads may trace
// the same scene at once. The tally, when given, is the one thing written: it
// belongs to a single thread.
class CameraBuffer;
class LightBuffer;
struct TraceInputs {
  const scene::Scene& scene;
  const tables::LookupTables& tables;
  const scene::BumpMap& bumpMap;
  RayTally* tally = nullptr;
  // Built from this scene, it spares the shadow rays the objects they cannot
  // cross (the pictures are the same with it and without); null for none.
  const LightBuffer* lightBuffer = nullptr;
  // The same for the rays from the camera's position and their nearest hit.
  const CameraBuffer* cameraBuffer = nullptr;
  // How the nearest hits of a packet of camera rays are found (the same
  // hits on every path).
  LanePath lanes = DefaultLanePath();
};

struct RayColor {
  std::int16_t red = 0, green = 0, blue = 0;  // 0..31, 0..63, 0..31
};

// The output step of TraceRay: the accumulated colour rounded (halves to
// even), the excess of a channel beyond its maximum spilt into the other two,
// then clamped to 0..31, 0..63, 0..31.
RayColor ToRayColor(float red, float green, float blue);
// ToRayColor of each of `count` sums, a lane each without a branch, on
// `path` (eight lanes where it is that and the processor runs it, four
// otherwise).
struct Rgb;
void ToRayColors(const Rgb* sums, int count, RayColor* colors, LanePath path);

// A colour on the 5:6:5 scale before any rounding.
struct Rgb {
  float red = 0, green = 0, blue = 0;
};

constexpr std::int16_t kMaxTraceDepth = 4;
constexpr int kMaxBounces = 16;

// origin and direction are in/out (overwritten by the trace: pass copies); the
// colour is not written at all when depth is already kMaxTraceDepth.
void TraceRay(const TraceInputs& in, Vec3& origin, Vec3& direction, std::int16_t& red,
              std::int16_t& green, std::int16_t& blue, std::int16_t depth);

// TraceRay without its output step: the colour it accumulated, before
// ToRayColor (the rays through transparent surfaces are rounded as ever).
// `depth` is below kMaxTraceDepth.
Rgb TraceRayUnrounded(const TraceInputs& in, Vec3& origin, Vec3& direction, std::int16_t depth);

// `count` rays (up to kMaxPacket) from one origin at depth 0, their first
// nearest hits found together: colors[i] is what TraceRayUnrounded gives for
// directions[i] alone, bit for bit.
void TraceRaysUnrounded(const TraceInputs& in, Vec3 origin, const Vec3* directions, int count,
                        Rgb* colors);
// The same rounded as TraceRay rounds each.
void TraceRays(const TraceInputs& in, Vec3 origin, const Vec3* directions, int count,
               RayColor* colors);

}  // namespace tracer
