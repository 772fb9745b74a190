// The cylinder's bound and buffer margins, with the margins' proofs (its tests and
// surface are in its header).
#include "tracer/cylinder.h"

#include <algorithm>
#include <cmath>

#include "tracer/roundings.h"

namespace tracer {

using bounds::kU;

bounds::Bound BoundOf(const scene::Cylinder& c) {
  return bounds::UprightBound(c.position, c.radius, c.height);
}

// --- The light buffer's margin (the proof's frame is in light_buffer.cpp) ---
//
// Cylinders (base centre C, radius r, height H; UprightBound's ball about
// the middle of the axis, radius sqrt(r^2 + H^2 / 4)). The side is the round
// discriminant test of bounds.cpp in x and z alone (two terms): the distance
// of X from the axis through C exceeds |r| by at most min(7.001 sqrt(u) Q,
// 24.51u Q^2 / |r|) + u Q. Its height test (WithinHeight) puts X.y within
// 3.001u (|C.y - P.y| + |H|) of C.y .. C.y + H. The discs (their crossing
// and DiscDistanceSquared, its square root against r) put X.y within
// 3.0001u (|C.y - P.y| + |H|) of the disc's plane and X within
// |r| (1 + 3.002u) + u (|C - P| + |d|) of the axis. A point within
// dr of the axis's radius and dy of the height range lies within
// sqrt((r + dr)^2 + (H/2 + dy)^2) <= R + dr + dy of the middle, so
//   delta = min(7.001 sqrt(u) Q, 24.51u Q^2 / |r|) + u Q
//           + 4.01u (Q + |H| + D')
// covers both the side and the discs.

// The side's values, from the floats o, d and r, round no more often than
// the round test's proof allows them in three terms; its disc and height
// tests are checked beside their helpers.
constexpr SideQuadratic<Roundings, Roundings> kSide =
    CylinderSide(Counted3(0), Counted(0), Counted(0), Counted(0));
static_assert(kSide.qa.n <= bounds::kRoundTest.a && kSide.qb.n <= bounds::kRoundTest.b &&
              kSide.qc.n <= bounds::kRoundTest.c && kSide.disc.n <= bounds::kRoundTest.disc);
static_assert(Roots(kSide.qa, Counted(0), Counted(0)).first.n <= bounds::kRoundTest.root);

double ShadowMargin(const scene::Cylinder&, const bounds::Bound& b, Vec3, double d,
                    double toCentre) {
  // |C - P| for the base centre is at most the middle's plus |H| / 2.
  const double q = toCentre + b.height / 2 + b.size;
  return bounds::CurvedExcess(q, b.size) + 4.01 * kU * (q + b.height + d);
}

// --- The camera buffer's margin (the proof's frame is in camera_buffer.cpp) ---
//
// Cylinders (base centre C, radius r, height H). The side is the round
// discriminant test of bounds.cpp in two terms (the same bound, whatever
// t^), so X lies within CurvedExcess(Q, r) of the side's radius about C's
// axis, and its height test (WithinHeight) puts X.y within 3.001u (Q + |H|)
// of C.y .. C.y + H. A disc (its crossing and DiscDistanceSquared against
// fl(r r)) puts X.y within 3.0001u (Q + |H|) of its plane and X within
// |r| (1 + 2u) + 1.5u (|C - o| + |t^ d|) of the axis, with
// |t^ d| = |X - o| <= Q + |H| + R + delta. So
//   delta = CurvedExcess(Q, r) + 8.01u (Q + |H| + R)
// covers both (R = sqrt(r^2 + H^2 / 4)).

double CameraMargin(const scene::Cylinder&, const bounds::Bound& b, Vec3, double toCentre) {
  const double q = toCentre + b.height / 2 + b.size;
  return bounds::CurvedExcess(q, b.size) + 8.01 * kU * (q + b.height + b.radius);
}

}  // namespace tracer
