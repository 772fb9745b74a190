// Surface sampling: what the surface that a ray hit looks like at the hit
// point, by the rules of each object kind.
#pragma once

#include <array>
#include <cstdint>

#include "tracer/intersect.h"
#include "tracer/trace.h"
#include "tracer/vec3.h"

namespace tracer {

struct SurfaceSample {
  Vec3 normal;         // for lighting and mirroring; bump-tilted where the object has a bumpity
  float u = 0, v = 0;  // texture coordinates in texels (worked out only where a kind needs them)
  std::array<std::int16_t, 3> baseColor{};  // the object's color or its texture sample
  float bumpity = 0;
  float transmission = 0;  // 1 - opacity
  float reflectivity = 0;
  float specularExponent = 0;
  float specularStrength = 0;
};

// The sample of the surface named by hit (from NearestHit) at point, for a ray
// of unit direction. In/out: a box hit moves point exactly onto the face.
SurfaceSample SampleSurface(const TraceInputs& in, const Hit& hit, Vec3& point, Vec3 direction);

}  // namespace tracer
