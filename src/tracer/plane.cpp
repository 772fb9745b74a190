// The plane's surface.
#include "tracer/plane.h"

namespace tracer {

SurfaceSample Sample(const TraceInputs& in, const scene::Plane& plane, int, Vec3& point, Vec3) {
  return FlatSample(in, plane.surface, plane.normal, point);
}

}  // namespace tracer
