// The cone's bound and buffer margins, with the margins' proofs (its tests and
// surface are in its header).
#include "tracer/cone.h"

#include <algorithm>
#include <cmath>

#include "tracer/direction_cells.h"
#include "tracer/roundings.h"

namespace tracer {

using bounds::kU;

namespace {

// The slope proof's bounds on D, the slope and the cone's values.
constexpr double kMaxConeSegment = 0x1p21;
constexpr double kMaxSlope = 16;
constexpr double kMaxMagnitude = 0x1p20;

}  // namespace

bounds::Bound BoundOf(const scene::Cone& c) {
  bounds::Bound b = bounds::UprightBound(c.position, c.radius, c.height);
  const float k = c.radius / c.height;
  b.usable = b.usable && std::isfinite(k) && std::fabs(k) <= kMaxSlope &&
             bounds::MaxMagnitude(c.position) <= kMaxMagnitude &&
             std::fabs(c.radius) <= kMaxMagnitude && std::fabs(c.height) <= kMaxMagnitude;
  b.slope = std::fabs(static_cast<double>(k));
  return b;
}

// --- The light buffer's margin (the proof's frame is in light_buffer.cpp) ---
//
// Cones (base centre C, radius r, height H, slope k = fl(r / H);
// UprightBound's ball, which holds the cone). The base disc is bounded as
// beside DiscDistanceSquared (its squared form). The side solves
// qa t^2 - 2 qb t + qc = 0 with v = fl(fl(k o.y) + r),
// qa = fl(fl(dx dx + dz dz) - fl(fl(k k) fl(dy dy))),
// qb = fl(fl(dx o.x + dz o.z) - fl(fl(k v) dy)), qc = fl(fl(o.x o.x + o.z
// o.z) - fl(v v)); its roots (qb +- s) / qa lose all accuracy as qa -> 0 (a
// segment along the slope: the cancellation in qb - s is divided by qa), so
// no margin holds there. The proof takes only directions with
// |qa0| >= kappa |d|^2 (kappa = kConeSlopeKappa), qa0 = dx^2 + dz^2 -
// k^2 dy^2 = |d|^2 (1 - (1 + k^2) cos^2 phi), phi the angle of d to the axis:
// a cell some of whose directions come closer keeps the cone whatever its
// distance (AddSlopeCells). Otherwise: with the exact-from-floats
// coefficients A, B, Cc and F(t) = A t^2 - 2 B t + Cc = |o_xz - t d_xz|^2 - (v - k t d.y)^2 (the
// squared distance of X from the axis through C' = P + o, less the squared
// radius of the cone at X's height), and M = |o| + |k v| + |v|, the
// computed coefficients are off by at most 4.001u (1 + k^2) |d|^2,
// 4.001u |d| M and 4.001u M^2 (|A| <= (1 + k^2) |d|^2, |B| <= |d| M, |Cc| <=
// M^2), so |qa| >= kappa_e |d|^2 with kappa_e = kappa - 4.001u (1 + k^2) > 0
// (the qa = 0 branch is never taken). With S = qb^2 + |qa qc| <=
// (2 + k^2) |d|^2 M^2 (1 + 10u), disc within 2.0001u S of qb^2 - qa qc, and
// qa t^ = (qb +- s^) (1 + eta), |eta| <= 2.0001u, the computed polynomial
// gives |qa| |F^(t^)| <= 12.01u S; the coefficients' errors add at most
// 8u (1 + k^2) (|d| + M)^2 for |t^| < 1, so F(t^) <= E' =
// 12.02u (2 + k^2) M^2 / kappa_e + 8u (1 + k^2) (D' + M)^2. The height test
// (WithinHeight) puts h = t^ d.y - o.y within 3.001u (|o.y| + |H|) =
// eps_h of 0 .. H, so the cone's radius there, v - k t^ d.y = r + (v - k o.y
// - r) - k h, is at most |r| (1 + u) + |k| eps_h + 2.0001u (|k o.y| + |r|)
// =: r'', and X lies within sqrt(r''^2 + E') <= r'' + min(sqrt(E'),
// E' / (2|r|)) of the axis through C' (u |C - P| from C's axis) and within
// eps_h + u Q of the height range, Q = |C - P| + |r|:
//   delta = (r'' - |r|) + min(sqrt(E'), E' / (2|r|)) + u Q + eps_h + u Q
// (the base disc's 4.01u (Q + |H| + D'), as an upright disc's, added). The
// products stay below 2^110 only for |k| <= 16, cone values up to 2^20 and D
// up to 2^21; a cone beyond that, or a larger D, keeps its bit in every cell.

// Its expressions round no more often than that proof allows: v from k, o.y
// and r; qa, qb and qc (each within 4.001u of its size) from the floats and
// v; the discriminant (2.0001u) and each root, qa t^ = (qb +- s^) (1 + eta)
// (2.0001u), from the computed coefficients. The base disc and the height
// test are checked beside their helpers.
static_assert(ConeRadiusAtOrigin(Counted(0), Counted(0), Counted(0)).n <= 2);
constexpr SideQuadratic<Roundings, Roundings> kSide =
    ConeSide(Counted3(0), Counted(0), Counted(0), Counted(0), Counted(0), Counted(0));
static_assert(kSide.qa.n <= 4 && kSide.qb.n <= 4 && kSide.qc.n <= 4);
static_assert(Discriminant(Counted(0), Counted(0), Counted(0)).n <= 2);
static_assert(Roots(Counted(0), Counted(0), Counted(0)).first.n <= 2);

double ShadowMargin(const scene::Cone&, const bounds::Bound& b, Vec3, double d, double toCentre) {
  if (d > kMaxConeSegment) return INFINITY;
  const double q = (toCentre + b.height / 2 + b.size) * (1 + 2 * kU);
  const double k = b.slope, r = b.size;
  const double v = k * q + r;  // |v| <= |k o.y| + |r|, with rounding
  const double m = (q + k * v + v) * (1 + 4 * kU);
  const double kappa = kConeSlopeKappa - 4.001 * kU * (1 + k * k);
  const double e =
      12.02 * kU * (2 + k * k) * m * m / kappa + 8 * kU * (1 + k * k) * (d + m) * (d + m);
  const double epsH = 3.001 * kU * (q + b.height);
  const double rise = kU * r + k * epsH + 2.0001 * kU * (k * q + r);
  const double root = r > 0 ? std::min(std::sqrt(e), e / (2 * r)) : std::sqrt(e);
  return rise + root + 2 * kU * q + epsH + 4.01 * kU * (q + b.height + d);
}

void AddSlopeCells(std::uint64_t* grid, int words, int bit, const scene::Cone& cone) {
  const bounds::Bound b = BoundOf(cone);
  if (b.usable) cells::AddSlope(grid, words, bit, b.slope, kConeSlopeKappa);
}

}  // namespace tracer
