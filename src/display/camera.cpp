// Camera rays: the rotation of the camera-space vector (u, v, 1).
#include "display/camera.h"

#include <algorithm>
#include <cmath>

#include "exact_math/exact_math.h"

namespace display {
namespace {

// The camera panel accepts any 16-bit angle, but the tables have one entry per
// 1/256 turn. An angle outside 0..255 is taken modulo 256 (so -1 is 255 and
// 256 is 0): the same direction a full turn away, and never an index outside
// the tables.
int AngleIndex(std::int16_t angle) { return angle & 0xFF; }

// The program's pi, the float 3.141593, as the angle tables take it.
constexpr double kPi = static_cast<double>(3.141593f);

// The sine and cosine of binary angle `a`, taken modulo 256 as whole angles
// are. The reduction is exact (a and the multiple of 256 share their last
// bit's place), so a whole angle finds its table entry and any other angle
// the entry's formula with a fraction in place of the index.
void SineAndCosine(const tables::LookupTables& tables, double a, float& sine, float& cosine) {
  if (!std::isfinite(a)) a = 0;  // the readers give finite angles; never a NaN index
  double turn = a - 256.0 * std::floor(a / 256.0);
  if (turn >= 256.0) turn = 0;  // a tiny negative angle, rounded up to a whole turn
  if (turn == std::floor(turn)) {
    const int i = static_cast<int>(turn);
    sine = tables.sinTable[static_cast<std::size_t>(i)];
    cosine = tables.cosTable[static_cast<std::size_t>(i)];
    return;
  }
  const double radians = (2.0 * turn) * kPi / 256.0;
  sine = static_cast<float>(exact_math::Sin(radians));
  cosine = static_cast<float>(exact_math::Cos(radians));
}

// The binary angle of the vector (x, y) from the first axis towards the
// second, from -128 to 128, through the program's own arc tangent.
double BinaryAngle2(double y, double x) {
  if (x == 0) return y > 0 ? 64 : y < 0 ? -64 : 0;
  const double a = exact_math::Atan(y / x) * 128.0 / kPi;
  if (x > 0) return a;
  return y >= 0 ? a + 128 : a - 128;
}

}  // namespace

CameraBasis LookUpCameraBasis(const tables::LookupTables& tables, const scene::Camera& camera) {
  const int x = AngleIndex(camera.Xang);
  const int y = AngleIndex(camera.Yang);
  return CameraBasis{tables.cosTable[x], tables.sinTable[x], tables.cosTable[y],
                     tables.sinTable[y]};
}

CameraBasis CameraBasisOf(const tables::LookupTables& tables, const CameraPose& pose) {
  CameraBasis b;
  SineAndCosine(tables, pose.Xang, b.sX, b.cX);
  SineAndCosine(tables, pose.Yang, b.sY, b.cY);
  return b;
}

CameraAngles AnglesTowards(double dx, double dy, double dz, CameraAngles keep) {
  // The centre ray is (-cX sY, -sX, cX cY): Yang turns it from +z towards -x
  // and Xang tilts it down from the horizontal.
  const double horizontal = std::sqrt(dx * dx + dz * dz);
  if (horizontal == 0 && dy == 0) return keep;
  CameraAngles angles;
  angles.Yang = horizontal == 0 ? keep.Yang : BinaryAngle2(-dx, dz);
  angles.Xang = BinaryAngle2(-dy, horizontal);
  return angles;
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

namespace {

// The directions of a packet's rays, at most tracer::kMaxPacket of them.
int PacketDirections(const CameraBasis& basis, const float* us, const float* vs, int count,
                     tracer::Vec3* directions) {
  count = std::clamp(count, 0, tracer::kMaxPacket);
  for (int i = 0; i < count; ++i) directions[i] = CameraRayDirection(basis, us[i], vs[i]);
  return count;
}

}  // namespace

void TraceCameraRays(const tracer::TraceInputs& in, const scene::Camera& camera,
                     const CameraBasis& basis, const float* us, const float* vs, int count,
                     tracer::RayColor* colors) {
  tracer::Vec3 directions[tracer::kMaxPacket];
  count = PacketDirections(basis, us, vs, count, directions);
  tracer::TraceRays(in, {camera.Xcam, camera.Ycam, camera.Zcam}, directions, count, colors);
}

void TraceCameraRaysUnrounded(const tracer::TraceInputs& in, const scene::Camera& camera,
                              const CameraBasis& basis, const float* us, const float* vs, int count,
                              tracer::Rgb* colors) {
  tracer::Vec3 directions[tracer::kMaxPacket];
  count = PacketDirections(basis, us, vs, count, directions);
  tracer::TraceRaysUnrounded(in, {camera.Xcam, camera.Ycam, camera.Zcam}, directions, count,
                             colors);
}

}  // namespace display
