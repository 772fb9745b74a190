// The nearest hits of a packet of camera rays: rays from one origin, one per
// lane, every object read once for all of them.
#pragma once

#include <cstdint>

#include "scene/scene.h"
#include "tracer/intersect.h"
#include "tracer/vec3.h"

namespace tracer {

// How a packet's nearest hits are found: one ray at a time (the plain search,
// everywhere), four lanes (SSE2 on x86, WebAssembly's SIMD in a browser that
// has it, plain per-lane code elsewhere) or eight (AVX2, on the x86
// processors that have it). Every path gives the same hits bit for bit.
enum class LanePath : std::uint8_t { kOne = 1, kFour = 4, kEight = 8 };

// The most rays a packet holds.
constexpr int kMaxPacket = 8;

// Whether this build, on this processor, can run the path.
bool CanRunLanes(LanePath path);
// The widest path this processor runs (the one-ray path in a WebAssembly
// build without SIMD), unless RETRORAY_LANES names another (1, 4 or 8) that
// it can run; chosen once, at the first call.
LanePath DefaultLanePath();

// The hits NearestHit(scene, buffer, origin, directions[i]) gives, for
// `count` rays (1 .. kMaxPacket) of unit direction, on `path` (or the one
// ray path where the processor cannot run it, and for a ray or two). With `unit` the directions
// may have any length: each is first normalised as NormalizeVec3 does it,
// bit for bit, in the lanes that then search, into unit[i] (which may be
// directions itself), and the hits are those of the unit[i].
void NearestHits(const scene::Scene& scene, const CameraBuffer* buffer, LanePath path, Vec3 origin,
                 const Vec3* directions, int count, Hit* hits, Vec3* unit = nullptr);

// The hits NearestHit(scene, origins[i], directions[i]) gives, for `count`
// rays (1 .. kMaxPacket) of unit direction from origins of their own (the
// mirrored rays of a packet), on `path`; `unit` as for NearestHits.
void NearestHitsFrom(const scene::Scene& scene, LanePath path, const Vec3* origins,
                     const Vec3* directions, int count, Hit* hits, Vec3* unit = nullptr);

}  // namespace tracer
