// Camera rays: the rotation of the camera-space vector (u, v, 1).
#include "display/camera.h"

namespace display {
namespace {

// The camera panel accepts any 16-bit angle, but the tables have one entry per
// 1/256 turn. An angle outside 0..255 is taken modulo 256 (so -1 is 255 and
// 256 is 0): the same direction a full turn away, and never an index outside
// the tables.
int AngleIndex(std::int16_t angle) { return angle & 0xFF; }

}  // namespace

CameraBasis LookUpCameraBasis(const tables::LookupTables& tables, const scene::Camera& camera) {
  const int x = AngleIndex(camera.Xang);
  const int y = AngleIndex(camera.Yang);
  return CameraBasis{tables.cosTable[x], tables.sinTable[x], tables.cosTable[y],
                     tables.sinTable[y]};
}

tracer::Vec3 CameraRayDirection(const CameraBasis& b, float u, float v) {
  // About the x axis first (x stays u), then about the y axis.
  const float y1 = v * b.cX - b.sX;
  const float z1 = b.cX + v * b.sX;
  return tracer::Vec3{u * b.cY - z1 * b.sY, y1, z1 * b.cY + u * b.sY};
}

tracer::RayColor TraceCameraRay(const tracer::TraceInputs& in, const scene::Camera& camera,
                                const CameraBasis& basis, float u, float v) {
  // TraceRay overwrites both: they are fresh copies for every ray.
  tracer::Vec3 origin{camera.Xcam, camera.Ycam, camera.Zcam};
  tracer::Vec3 direction = CameraRayDirection(basis, u, v);
  tracer::RayColor colour;
  tracer::TraceRay(in, origin, direction, colour.red, colour.green, colour.blue, 0);
  return colour;
}

tracer::Rgb TraceCameraRayUnrounded(const tracer::TraceInputs& in, const scene::Camera& camera,
                                    const CameraBasis& basis, float u, float v) {
  tracer::Vec3 origin{camera.Xcam, camera.Ycam, camera.Zcam};
  tracer::Vec3 direction = CameraRayDirection(basis, u, v);
  return tracer::TraceRayUnrounded(in, origin, direction, 0);
}

}  // namespace display
