// The two geometric queries of the tracer: the nearest object along a ray,
// and how much of a light reaches a point through the objects in between.
#pragma once

#include <cstdint>

#include "scene/scene.h"
#include "tracer/vec3.h"

namespace tracer {

// The kind of a hit: a solid kind, or kNone for a ray that hits nothing.
using HitKind = scene::ObjectKind;

// A hit's face is which face of the object it lies on, as the object's kind
// numbers them (its Sample says how); a kind of one face leaves it 0.
struct Hit {
  HitKind kind = HitKind::kNone;
  std::int16_t index = 0;  // from 1, in the table of that kind
  std::int16_t face = 0;
  float distance = 0;  // ray parameter t of the hit; 0 when nothing was hit
};

// The first object along origin + t * direction; direction must be of unit
// length. Kinds are searched in the order of the list of the kinds
// (scene::Kinds), objects by index, and only a strictly nearer hit replaces
// the best, so of two hits at one distance the one searched first wins.
Hit NearestHit(const scene::Scene& scene, Vec3 origin, Vec3 direction);

// The same hit, with the buffer (built from this scene; null for none)
// sparing the tests of the objects that a ray from its camera cannot hit.
class CameraBuffer;
Hit NearestHit(const scene::Scene& scene, const CameraBuffer* buffer, Vec3 origin, Vec3 direction);

// The factor, 1 when nothing is in the way, by which the objects crossing the
// segment from point (t = 0) to lightPosition (t = 1) weaken the light: each
// crossing at 0.01 < t < 1 multiplies it by 1 - opacity. The kinds whose
// rules say they cast no shadow are not scanned. The scan ends early once the
// factor is 0, which no later crossing can turn positive.
float LightTransmission(const scene::Scene& scene, Vec3 point, Vec3 lightPosition);

// LightTransmission from one point to each of count (1 .. kLightGroup)
// lights at once, factors[l] that of lightPositions[l]; each factor is the
// one LightTransmission gives, bit for bit. What the objects need of the
// point alone is worked once for all the lights.
constexpr int kLightGroup = 4;
void LightTransmissions(const scene::Scene& scene, Vec3 point, const Vec3* lightPositions,
                        int count, float* factors);

// The same for the lights firstLight .. firstLight + count - 1 of the
// scene's table (lightPositions their positions), with the buffer (built
// from this scene; null for none) sparing the tests of the objects no
// segment can cross. The factors are those of the scan without it, bit for
// bit.
class LightBuffer;
void LightTransmissions(const scene::Scene& scene, const LightBuffer* buffer, int firstLight,
                        Vec3 point, const Vec3* lightPositions, int count, float* factors);

}  // namespace tracer
