// The cone's bound and surface.
#include "tracer/cone.h"

#include "tracer/vec_math.h"

namespace tracer {

bounds::Bound BoundOf(const scene::Cone& c) {
  bounds::Bound b =
      bounds::UprightBound(bounds::Bound::Kind::kCone, c.position, c.radius, c.height);
  const float k = c.radius / c.height;
  b.usable = b.usable && std::isfinite(k) && std::fabs(k) <= bounds::kMaxConeSlope &&
             bounds::MaxMagnitude(c.position) <= bounds::kMaxConeMagnitude &&
             std::fabs(c.radius) <= bounds::kMaxConeMagnitude &&
             std::fabs(c.height) <= bounds::kMaxConeMagnitude;
  b.slope = std::fabs(static_cast<double>(k));
  return b;
}

SurfaceSample Sample(const TraceInputs& in, const scene::Cone& cone, int face, Vec3& point, Vec3) {
  SurfaceSample sample;
  if (face == 1) {
    sample.normal = {0, -1, 0};
  } else {
    const float dx = point.x - cone.position.x;
    const float dz = point.z - cone.position.z;
    // The slope normal (dx f, radius, dz f); on the axis itself (the apex)
    // there is no horizontal part to scale, and the normal points along the
    // axis.
    const float horizontal = std::sqrt(dx * dx + dz * dz);
    const float f = horizontal == 0 ? 0.0f : cone.height / horizontal;
    sample.normal = {dx * f, cone.radius, dz * f};
    NormalizeVec3(sample.normal);
  }
  AxialCoordinates(cone.surface, cone.position, cone.height, point, sample);
  FinishSample(in, cone.surface, sample.u, sample.v, sample);
  return sample;
}

}  // namespace tracer
