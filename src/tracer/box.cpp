// The box's bound and buffer margins, with the margins' proofs (its tests and
// surface are in its header).
#include "tracer/box.h"

#include <algorithm>
#include <cmath>

#include "tracer/roundings.h"

namespace tracer {

using bounds::kU;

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
