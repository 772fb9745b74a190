// The cylinder's bound and surface.
#include "tracer/cylinder.h"

#include "tracer/vec_math.h"

namespace tracer {

bounds::Bound BoundOf(const scene::Cylinder& c) {
  return bounds::UprightBound(bounds::Bound::Kind::kCylinder, c.position, c.radius, c.height);
}

SurfaceSample Sample(const TraceInputs& in, const scene::Cylinder& cylinder, int face, Vec3& point,
                     Vec3) {
  SurfaceSample sample;
  if (face == 1) {
    sample.normal = {0, -1, 0};
  } else if (face == 2) {
    sample.normal = {0, 1, 0};
  } else {
    sample.normal = {point.x - cylinder.position.x, 0, point.z - cylinder.position.z};
    NormalizeVec3(sample.normal);
  }
  AxialCoordinates(cylinder.surface, cylinder.position, cylinder.height, point, sample);
  FinishSample(in, cylinder.surface, sample.u, sample.v, sample);
  return sample;
}

}  // namespace tracer
