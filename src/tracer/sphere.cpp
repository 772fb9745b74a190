// The sphere's bound and buffer margins, with the margins' proofs (its tests and
// surface are in its header).
#include "tracer/sphere.h"

#include <algorithm>
#include <cmath>

#include "tracer/roundings.h"

namespace tracer {

using bounds::kU;

bounds::Bound BoundOf(const scene::Sphere& s) {
  bounds::Bound b;
  b.usable = bounds::Usable(s.position) && bounds::Usable(s.radius);
  b.x = s.position.x;
  b.y = s.position.y;
  b.z = s.position.z;
  b.size = b.radius = std::fabs(static_cast<double>(s.radius));
  return b;
}

// --- The light buffer's margin (the proof's frame is in light_buffer.cpp) ---
//
// Spheres (centre C, radius r, the bound itself). The test is the round
// discriminant test of bounds.cpp in three terms, a the query's fl(d.d), so
//   |X - C| <= |r| + CurvedExcess(Q, |r|), Q = |C - P| + |r|.

// Its expressions round no more often than that proof allows.
static_assert(DotDirection(Counted3(0), Counted(0), Counted(0), Counted(0)).n <=
              bounds::kRoundTest.b);
static_assert(SphereC(Counted3(0), Counted(0)).n <= bounds::kRoundTest.c);
static_assert(DirectionSquared(Counted(0), Counted(0), Counted(0)).n <= bounds::kRoundTest.a);
static_assert(Discriminant(Counted(bounds::kRoundTest.a), Counted(bounds::kRoundTest.b),
                           Counted(bounds::kRoundTest.c))
                  .n <= bounds::kRoundTest.disc);
static_assert(Roots(Counted(bounds::kRoundTest.a), Counted(0), Counted(0)).first.n <=
              bounds::kRoundTest.root);

double ShadowMargin(const scene::Sphere&, const bounds::Bound& b, Vec3, double, double toCentre) {
  const double q = toCentre + b.size;
  return bounds::CurvedExcess(q, b.size);
}

// --- The camera buffer's margin (the proof's frame is in camera_buffer.cpp) ---
//
// Spheres (C, r). o' = fl(C - o), b = fl(d.o'), c = fl(fl(o'.o') - fl(r r)),
// disc = fl(fl(b b) - c) > 0, t^ = fl(b -+ fl(sqrt disc)). With C' = o + o'
// (|C' - C| <= u |C - o|), b0 = d.o', a0 = d.d, dist the distance of C' from
// the ray's line and D0 = b0^2 - a0 (|o'|^2 - r^2) = a0 (r^2 - dist^2): disc
// lies within (14.01u + eta) (|o'|^2 + r^2) of D0 (the roundings of b, c and
// disc, and a0 - 1 times c), so h^2 = r^2 - dist^2 + E > 0 with E <=
// 33.03u (|o'|^2 + r^2), and a0 t^ - b0 = (b - b0) -+ s^ + (a0 (1 + e) - 1)
// (b -+ s^) gives |a0 t^ - b0| / sqrt(a0) <= h (1 + 22.01u) + 24.01u |o'|.
// From |X - C'|^2 = dist^2 + (a0 t^ - b0)^2 / a0 and h <= (|o'| + r)
// (1 + 20u): |X - C'|^2 <= r^2 + 127u (|o'| + r)^2, so with Q = |C - o| +
// |r|,
//   |X - C| <= |r| + min(11.27 sqrt(u) Q, 63.51u Q^2 / |r|) + u Q.

// b and c as the shadow test's (checked above), and fl(fl(b b) - c) from
// them: b's roundings twice and the product's, then the difference's.
static_assert(NearestDiscriminant(Counted(bounds::kRoundTest.b), Counted(bounds::kRoundTest.c)).n <=
              2 * bounds::kRoundTest.b + 2);

double CameraMargin(const scene::Sphere&, const bounds::Bound& b, Vec3, double toCentre) {
  const double q = toCentre + b.size;
  const double root = 11.27 * std::sqrt(kU) * q;
  const double excess = b.size > 0 ? std::min(root, 63.51 * kU * q * q / b.size) : root;
  return excess + kU * q;
}

}  // namespace tracer
