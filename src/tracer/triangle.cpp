// The triangle's surface.
#include "tracer/triangle.h"

namespace tracer {

// Gives the triangle one flat normal: a unit-length copy of its stored one, passed to FlatSample.
SurfaceSample Sample(const TraceInputs& in, const scene::Triangle& triangle, int, Vec3& point,
                     Vec3) {
  Vec3 normal = triangle.normal;
  NormalizeVec3(normal);
  return FlatSample(in, triangle.surface, normal, point);
}

}  // namespace tracer
