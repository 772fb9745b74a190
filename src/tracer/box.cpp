// The box's bound, surface and buffer margins, with the margins' proofs.
#include "tracer/box.h"

#include <algorithm>
#include <cmath>

#include "tracer/roundings.h"

namespace tracer {

using bounds::kU;
namespace {

// A box face's texture runs 0..252 across it, so a 64-texel image repeats
// almost four times; the bump map is read at a quarter of that and so covers
// the face once.
constexpr float kBoxTextureSpan = 252;
constexpr float kBoxBumpScale = 4;

float Sign(float x) { return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f); }

}  // namespace

bounds::Bound BoundOf(const scene::Box& box) {
  bounds::Bound b;
  b.usable = bounds::Usable(box.p1) && bounds::Usable(box.p2);
  const Vec3 p = box.p1, q = box.p2;
  b.x = (static_cast<double>(p.x) + q.x) / 2;
  b.y = (static_cast<double>(p.y) + q.y) / 2;
  b.z = (static_cast<double>(p.z) + q.z) / 2;
  b.radius = bounds::Length(static_cast<double>(q.x) - p.x, static_cast<double>(q.y) - p.y,
                            static_cast<double>(q.z) - p.z) /
             2;
  b.size = std::max(bounds::MaxMagnitude(p), bounds::MaxMagnitude(q));
  return b;
}

// The hit point is set exactly onto the face plane: lights, transparency and
// the next mirrored pass start from there, and the strict t > 0 of the box
// test keeps a mirrored ray from finding the same face again.
SurfaceSample Sample(const TraceInputs& in, const scene::Box& box, int face, Vec3& point,
                     Vec3 direction) {
  SurfaceSample sample;
  const bool atP2 = face % 2 == 0;
  // A face is only hit where both of its other axes have an extent (the
  // half-open ranges of a flat axis hold nothing), so c2 - c1 is never 0
  // here: a flat box is seen through its two large faces alone.
  const auto across = [](float p, float c1, float c2) {
    return (p - c1) / (c2 - c1) * kBoxTextureSpan;
  };
  // The normal points back against the ray, also for a ray from inside.
  switch ((face - 1) / 2) {
    case 0:
      sample.normal = {-Sign(direction.x), 0, 0};
      point.x = atP2 ? box.p2.x : box.p1.x;
      if (NeedsCoordinates(box.surface)) {
        sample.u = across(point.y, box.p1.y, box.p2.y);
        sample.v = across(point.z, box.p1.z, box.p2.z);
      }
      break;
    case 1:
      sample.normal = {0, -Sign(direction.y), 0};
      point.y = atP2 ? box.p2.y : box.p1.y;
      if (NeedsCoordinates(box.surface)) {
        sample.u = across(point.x, box.p1.x, box.p2.x);
        sample.v = across(point.z, box.p1.z, box.p2.z);
      }
      break;
    default:
      sample.normal = {0, 0, -Sign(direction.z)};
      point.z = atP2 ? box.p2.z : box.p1.z;
      if (NeedsCoordinates(box.surface)) {
        sample.u = across(point.x, box.p1.x, box.p2.x);
        sample.v = across(point.y, box.p1.y, box.p2.y);
      }
      break;
  }
  FinishSample(in, box.surface, sample.u / kBoxBumpScale, sample.v / kBoxBumpScale, sample);
  return sample;
}

// --- The light buffer's margin (the proof's frame is in light_buffer.cpp) ---
//
// Boxes (corners p1, p2; bounding ball about the middle, radius half the
// diagonal). A face of axis a takes t^ = fl(fl(k - P.a) / d.a) for its
// corner coordinate k, so X.a = P.a + t^ d.a lies within 2.0001u |k - P.a|
// of k. The other coordinates pass fl(P.b + fl(t^ d.b)) within the corners'
// range, so X.b lies within 1.0001u G + u |d| of it, G the largest corner
// coordinate in size. Every coordinate of X is then within
// eps = 3.0002u (G + |P|max + D') of the box, |P|max <= |L|max + D' (1 + u),
// and delta = sqrt(3) eps.

// Both proofs take t^ = fl(fl(k - o.a) / d.a) and fl(o.b + fl(t^ d.b)), and
// the expressions round no more often than that.
static_assert(FaceCrossing(Counted(0), Counted(0), Counted(0)).n <= 2);
static_assert(FaceCoordinate(Counted(0), Counted(0), Counted(0)).n <= 2);

double ShadowMargin(const scene::Box&, const bounds::Bound& b, Vec3 light, double d, double) {
  const double pointMax = bounds::MaxMagnitude(light) + d * (1 + kU);
  return std::sqrt(3.0) * 3.0002 * kU * (b.size + pointMax + d);
}

// --- The camera buffer's margin (the proof's frame is in camera_buffer.cpp) ---
//
// Boxes (corners p1, p2; G the largest corner coordinate in size). A face
// of axis a takes t^ = fl(fl(k - o.a) / d.a), so X.a lies within
// 2.0001u |k - o.a| of k; the other coordinates pass v^ = fl(o.b + fl(t^
// d.b)) within the corners' range, X.b = v^ / (1 + e) - t^ d.b e', and
// |t^ d.b| = |X.b - o.b| <= G + eps + |o.b|, so X.b lies within eps <=
// 2.0002u (G + |o|max) of the range, as does every coordinate:
//   delta = sqrt(3) 2.0002u (G + |o|max).

double CameraMargin(const scene::Box&, const bounds::Bound& b, Vec3 origin, double) {
  return std::sqrt(3.0) * 2.0002 * kU * (b.size + bounds::MaxMagnitude(origin));
}

}  // namespace tracer
