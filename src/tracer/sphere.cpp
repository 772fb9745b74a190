// The sphere's bound and surface.
#include "tracer/sphere.h"

#include <cmath>

#include "tracer/angles.h"

namespace tracer {

bounds::Bound BoundOf(const scene::Sphere& s) {
  bounds::Bound b;
  b.usable = bounds::Usable(s.position) && bounds::Usable(s.radius);
  b.x = s.position.x;
  b.y = s.position.y;
  b.z = s.position.z;
  b.size = b.radius = std::fabs(static_cast<double>(s.radius));
  return b;
}

SurfaceSample Sample(const TraceInputs& in, const scene::Sphere& sphere, int, Vec3& point, Vec3) {
  SurfaceSample sample;
  sample.normal = {(point.x - sphere.position.x) / sphere.radius,
                   (point.y - sphere.position.y) / sphere.radius,
                   (point.z - sphere.position.z) / sphere.radius};
  const Angles angles = DirectionToAngles(in.tables, sample.normal);
  sample.u = angles.azimuth;
  sample.v = angles.elevation;
  FinishSample(in, sphere.surface, sample.u, sample.v, sample);
  return sample;
}

}  // namespace tracer
