// LightBuffer: the direction cells around each light and the casters each
// cell must keep, widened by margins that cover every rounding of the exact
// shadow tests.
#include "tracer/light_buffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "tracer/bounds.h"
#include "tracer/direction_cells.h"
#include "tracer/object_tables.h"

namespace tracer {
namespace {

// --- Why a caster may be left out ------------------------------------------
//
// Take one lane of a shadow query: the point P, the light L, d = fl(L - P)
// (floats; fl() is the float result), w = -d the direction the cell is looked
// up by. The exact test of a caster counts a crossing only at a float t^
// with 0.01 < t^ < 1. Below, X = P + t^ d in real arithmetic, a point of the
// real line through P along d. For each culled kind we show
//
//   (1) a counted crossing puts X within R + delta of the caster's bounding
//       sphere (centre C, radius R), delta the kind's margin below;
//
// then from the light's side: with e = P + d - L (the rounding of d, each
// component at most u |L - P| in size, u = 2^-24), X - L = e + (1 - t^) w
// and 1 - t^ > 0, so the point (1 - t^) w of the ray from L along w lies
// within rho = R + delta + |e| of C - L. If |C - L| > rho, every direction
// from L to a point of that ball makes an angle of at most asin(rho / |C -
// L|) with C - L, so angle(w, C - L) <= asin(rho / |C - L|). A cell keeps the
// caster when the angle between its centre direction and C - L is at most
// that plus the cell's own spread (the largest angle from its centre to its
// corners, which bounds the angle to any direction in it: the directions
// within a given angle below 90 degrees of the centre meet the face plane in
// a convex set, so the largest angle over the cell lies at a corner). A
// caster left out of a lane's cell therefore makes no crossing for it.
//
// The float error model: every operation (+, -, *, /, sqrt) is correctly
// rounded with relative error at most u, which holds while no result
// overflows or falls below 2^-126 in size. The build takes no grid for a
// light, and puts a caster in every cell, whose values are not finite or
// exceed 2^24 in size; the query falls back to the full scan for a segment
// with |d|^2 above the bound D^2 the margins were proven for (D at most
// 2^25), or with a component of d that is not 0 and below 2^-40. Then no
// product in the tests exceeds about 2^110, and a result below 2^-126 can
// only come from a factor below 2^-86, whose absolute error (2^-149) shifts
// any distance below by less than 2^-90 (1 + Q): the floor 2^-40 (1 + Q)
// added to every margin covers it. From the bound, |d| <= D (1 + 2u) =: D'
// (the computed |d|^2 has relative error at most 3.0001u) and |L - P| <=
// D' (1 + u).
//
// Spheres (centre C, radius r, the bounding sphere itself). The test works
// o = fl(C - P), b = fl(o.d), c = fl(fl(o.o) - fl(r r)), a = fl(d.d) (the
// query's), disc = fl(fl(b b) - fl(a c)) > 0, t^ = fl(fl(b +- fl(sqrt
// disc)) / a). Let C' = P + o (|C' - C| <= u |C - P|), b0 = o.d, a0 = d.d,
// dist the distance of C' from the line and D0 = b0^2 - a0 (|o|^2 - r^2) =
// a0 (r^2 - dist^2). The usual bounds for sums of products give
// |b - b0| <= 3.0001u |o| |d|, |c - (|o|^2 - r^2)| <= 4.001u (|o|^2 + r^2),
// |a - a0| <= 3.0001u a0, hence |disc - D0| <= 17.01u a0 (|o|^2 + r^2)
// =: a0 E. With disc > 0, h^2 = r^2 - dist^2 + E > 0 and sqrt(disc) <=
// sqrt(a0) h (1 + u). Then a0 t^ - b0 = (b - b0) +- s^ + eta (b +- s^) with
// |eta| <= 5.0001u, so |a0 t^ - b0| <= sqrt(a0) (h (1 + 6.0002u) +
// 8.0003u |o|). Since |X - C'|^2 = dist^2 + (a0 t^ - b0)^2 / a0 and
// h <= (|o| + r) (1 + 10u), |X - C'|^2 <= r^2 + 48.01u (|o| + r)^2. With
// Q = |C - P| + |r| (>= (|o| + |r|) / (1 + u)),
//   |X - C| <= |r| + min(7.001 sqrt(u) Q, 24.51u Q^2 / |r|) + u Q,
// the first form from sqrt(r^2 + x) <= |r| + sqrt(x), the second from
// sqrt(r^2 + x) <= |r| + x / (2|r|).
//
// Cylinders (base centre C, radius r, height H; bounding sphere about the
// middle of the axis, radius sqrt(r^2 + H^2 / 4)). The side is the sphere
// test in x and z alone (two terms where the sphere has three, so the same
// bound holds): the distance of X from the axis through C exceeds |r| by at
// most min(7.001 sqrt(u) Q, 24.51u Q^2 / |r|) + u Q. Its height test takes
// fl(t^ d.y) between fl(C.y - P.y) and fl(fl(C.y - P.y) + H), so X.y lies
// within 3.001u (|C.y - P.y| + |H|) of C.y .. C.y + H. The discs take t^ =
// fl(h / d.y) for h = fl(C.y - P.y) or fl(h + H), so X.y lies within
// 3.0001u (|C.y - P.y| + |H|) of the disc's plane, and the radial test
// (fl(sqrt(fl(ex ex + ez ez))) <= r, ex = fl(o.x - fl(t^ d.x))) puts X
// within |r| (1 + 3.002u) + u (|C - P| + |d|) of the axis. A point within
// dr of the axis's radius and dy of the height range lies within
// sqrt((r + dr)^2 + (H/2 + dy)^2) <= R + dr + dy of the middle, so
//   delta = min(7.001 sqrt(u) Q, 24.51u Q^2 / |r|) + u Q
//           + 4.01u (Q + |H| + D')
// covers both the side and the discs.
//
// Boxes (corners p1, p2; bounding sphere about the middle, radius half the
// diagonal). A face of axis a takes t^ = fl(fl(k - P.a) / d.a) for its
// corner coordinate k, so X.a = P.a + t^ d.a lies within 2.0001u |k - P.a|
// of k. The other coordinates pass fl(P.b + fl(t^ d.b)) within the corners'
// range, so X.b lies within 1.0001u G + u |d| of it, G the largest corner
// coordinate in size. Every coordinate of X is then within
// eps = 3.0002u (G + |P|max + D') of the box, |P|max <= |L|max + D' (1 + u),
// and delta = sqrt(3) eps.
//
// Cones (base centre C, radius r, height H, slope k = fl(r / H); the
// cylinder's bounding sphere, which holds the cone). The base disc is the
// cylinder's disc test. The side solves qa t^2 - 2 qb t + qc = 0 with
// v = fl(fl(k o.y) + r), qa = fl(fl(dx dx + dz dz) - fl(fl(k k) fl(dy dy))),
// qb = fl(fl(dx o.x + dz o.z) - fl(fl(k v) dy)), qc = fl(fl(o.x o.x + o.z
// o.z) - fl(v v)); its roots (qb +- s) / qa lose all accuracy as qa -> 0 (a
// segment along the slope: the cancellation in qb - s is divided by qa), so
// no margin holds there. The proof takes only directions with
// |qa0| >= kappa |d|^2, qa0 = dx^2 + dz^2 - k^2 dy^2 = |d|^2 (1 - (1 + k^2)
// cos^2 phi), phi the angle of d to the axis: a cell some of whose
// directions come closer keeps the cone whatever its distance
// (SlopeCells). Otherwise: with the exact-from-floats coefficients A, B, Cc
// and F(t) = A t^2 - 2 B t + Cc = |o_xz - t d_xz|^2 - (v - k t d.y)^2 (the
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
// (as the cylinder's) puts h = t^ d.y - o.y within 3.001u (|o.y| + |H|) =
// eps_h of 0 .. H, so the cone's radius there, v - k t^ d.y = r + (v - k o.y
// - r) - k h, is at most |r| (1 + u) + |k| eps_h + 2.0001u (|k o.y| + |r|)
// =: r'', and X lies within sqrt(r''^2 + E') <= r'' + min(sqrt(E'),
// E' / (2|r|)) of the axis through C' (u |C - P| from C's axis) and within
// eps_h + u Q of the height range, Q = |C - P| + |r|:
//   delta = (r'' - |r|) + min(sqrt(E'), E' / (2|r|)) + u Q + eps_h + u Q
// (the base disc's 4.01u (Q + |H| + D') added). The products stay below
// 2^110 only for |k| <= 16, cone values up to 2^20 and D up to 2^21; a cone
// beyond that, or a larger D, keeps its bit in every cell.
//
// Every margin is doubled (kSafety) before use, and so is |e| <= u D' (1 + u).
// The reach rho, the cells' spreads and the angles are worked in double with
// a little slack (cells::AddBall), far above the double roundings and above
// the 3 sqrt(2) u radians by which the cell lookup's float roundings can move
// a direction out of the cell it names (cells::CellsOf).

using bounds::Bound;
using bounds::kU;
constexpr double kSafety = 2;
constexpr double kMaxSegment = 0x1p25;
constexpr float kMinComponent = 0x1p-40f;
// The cone proof's |qa| >= kappa |d|^2, and its bound on D.
constexpr double kSlopeKappa = 1.0 / 16;
constexpr double kMaxConeSegment = 0x1p21;

// A bound above 64 MB of cells would cost more to build than the scan it
// saves on any scene the program can hold: such a scene is scanned in full.
constexpr std::size_t kMaxWords = std::size_t{8} << 20;

// delta of the proof for the light at L, segments up to d in length, and
// |C - P| at most distance (|C - L| + D'(1 + u)).
double Margin(const Bound& b, Vec3 light, double d, double toCentre) {
  switch (b.kind) {
    case Bound::Kind::kSphere: {
      const double q = toCentre + b.size;
      return bounds::CurvedExcess(q, b.size);
    }
    case Bound::Kind::kCylinder: {
      // |C - P| for the base centre is at most the middle's plus |H| / 2.
      const double q = toCentre + b.height / 2 + b.size;
      return bounds::CurvedExcess(q, b.size) + 4.01 * kU * (q + b.height + d);
    }
    case Bound::Kind::kCone: {
      const double q = (toCentre + b.height / 2 + b.size) * (1 + 2 * kU);
      const double k = b.slope, r = b.size;
      const double v = k * q + r;  // |v| <= |k o.y| + |r|, with rounding
      const double m = (q + k * v + v) * (1 + 4 * kU);
      const double kappa = kSlopeKappa - 4.001 * kU * (1 + k * k);
      const double e =
          12.02 * kU * (2 + k * k) * m * m / kappa + 8 * kU * (1 + k * k) * (d + m) * (d + m);
      const double epsH = 3.001 * kU * (q + b.height);
      const double rise = kU * r + k * epsH + 2.0001 * kU * (k * q + r);
      const double root = r > 0 ? std::min(std::sqrt(e), e / (2 * r)) : std::sqrt(e);
      return rise + root + 2 * kU * q + epsH + 4.01 * kU * (q + b.height + d);
    }
    case Bound::Kind::kBox: {
      const double pointMax = bounds::MaxMagnitude(light) + d * (1 + kU);
      return std::sqrt(3.0) * 3.0002 * kU * (b.size + pointMax + d);
    }
  }
  return 0;
}

}  // namespace

LightBuffer::LightBuffer(const scene::Scene& scene, Options options)
    : marginScale_(options.marginScale) {
  const int spheres = RecordCount(scene.spheres, scene.counts.sphereCount);
  const int boxes = RecordCount(scene.boxes, scene.counts.boxCount);
  const int cylinders = RecordCount(scene.cylinders, scene.counts.cylinderCount);
  const int cones = RecordCount(scene.cones, scene.counts.coneCount);
  const int lights = RecordCount(scene.lights, scene.counts.lightCount);
  firstBox_ = spheres;
  firstCylinder_ = spheres + boxes;
  firstCone_ = spheres + boxes + cylinders;
  casters_ = spheres + boxes + cylinders + cones;
  words_ = (casters_ + 63) / 64;
  // Too little to cull, or more cells than are worth it: no grid (every
  // query falls back to the full scan). A query's lookup costs about what
  // the full tests of a dozen spheres or three of the other kinds do
  // (measured on the example scenes: with less, lights.scn and spheres.scn
  // traced slower).
  const auto total = static_cast<std::size_t>(lights) * kCells * static_cast<std::size_t>(words_);
  const int weight = spheres + 4 * (boxes + cylinders + cones);
  if (casters_ == 0 || weight < options.minCastersWeight || lights == 0 || total > kMaxWords) {
    return;
  }

  lights_.resize(static_cast<std::size_t>(lights) + 1);
  for (int l = 1; l <= lights; ++l) {
    lights_[l].position = scene.lights[l].position;
    lights_[l].built = bounds::Usable(scene.lights[l].position);
  }

  // The segment bound D: twice the farthest reach of any caster from any
  // light, so points among the casters and well around them are covered;
  // points beyond (far along a plane) fall back to the full scan. Stored as
  // the largest float not above D^2, to compare with the query's |d|^2.
  double extent = 0;
  for (int bit = 0; bit < casters_; ++bit) {
    const Bound b = bounds::CasterBound(scene, bit, firstBox_, firstCylinder_, firstCone_);
    if (!b.usable) continue;
    for (int l = 1; l <= lights; ++l) {
      if (!lights_[l].built) continue;
      const Vec3 p = lights_[l].position;
      extent = std::max(extent, bounds::Length(b.x - p.x, b.y - p.y, b.z - p.z) + b.radius);
    }
  }
  const double bound = std::min(2 * extent, kMaxSegment);
  float squared = static_cast<float>(bound * bound);
  if (static_cast<double>(squared) > bound * bound) squared = std::nextafter(squared, 0.0f);
  maxSquaredLength_ = squared;

  bits_.assign(total, 0);
  for (int l = 1; l <= lights; ++l) {
    if (!lights_[l].built) continue;
    std::uint64_t* const grid =
        &bits_[(static_cast<std::size_t>(l) - 1) * kCells * static_cast<std::size_t>(words_)];
    const Vec3 p = lights_[l].position;
    for (int bit = 0; bit < casters_; ++bit) {
      const Ball ball = WidenedBound(scene, l, bit);
      cells::AddBall(grid, words_, bit, ball.x - p.x, ball.y - p.y, ball.z - p.z, ball.radius);
      // A cone is kept in the cells of the directions along its slope.
      const Bound b = bounds::CasterBound(scene, bit, firstBox_, firstCylinder_, firstCone_);
      if (bit >= firstCone_ && b.usable) cells::AddSlope(grid, words_, bit, b.slope, kSlopeKappa);
    }
  }
}

LightBuffer::Ball LightBuffer::WidenedBound(const scene::Scene& scene, int light, int bit) const {
  const Bound b = bounds::CasterBound(scene, bit, firstBox_, firstCylinder_, firstCone_);
  const double d = std::sqrt(static_cast<double>(maxSquaredLength_)) * (1 + 2 * kU);
  if (!b.usable || light < 1 || light >= static_cast<int>(lights_.size()) ||
      !lights_[static_cast<std::size_t>(light)].built ||
      (b.kind == Bound::Kind::kCone && d > kMaxConeSegment)) {
    return {b.x, b.y, b.z, INFINITY};
  }
  const Vec3 p = lights_[static_cast<std::size_t>(light)].position;
  const double toCentre = bounds::Length(b.x - p.x, b.y - p.y, b.z - p.z) + d * (1 + kU);
  const double margin =
      Margin(b, p, d, toCentre) + kU * d * (1 + kU) + 0x1p-40 * (1 + toCentre + b.radius);
  return {b.x, b.y, b.z, b.radius + marginScale_ * kSafety * margin};
}

bool LightBuffer::Keeps(int light, int cell, int bit) const {
  if (light < 1 || light >= static_cast<int>(lights_.size()) || !lights_[light].built) return true;
  const std::size_t at =
      ((static_cast<std::size_t>(light) - 1) * kCells + static_cast<std::size_t>(cell)) *
          static_cast<std::size_t>(words_) +
      static_cast<std::size_t>(bit / 64);
  return (bits_[at] >> (bit % 64) & 1) != 0;
}

bool LightBuffer::Cells(int firstLight, const Vec3* lightPositions, Float4 dx, Float4 dy, Float4 dz,
                        Float4 squared, int count, const std::uint64_t** cells) const {
  if (firstLight < 1 || firstLight + count > static_cast<int>(lights_.size())) return false;
  for (int l = 0; l < count; ++l) {
    const LightGrid& grid = lights_[static_cast<std::size_t>(firstLight + l)];
    const Vec3 p = lightPositions[l];
    // Bit for bit the light the grid was built for.
    static_assert(sizeof(Vec3) == 3 * sizeof(float));
    if (!grid.built || std::memcmp(&p, &grid.position, sizeof(Vec3)) != 0) return false;
  }
  // Within the proven bound (NaN fails), every component 0 or of a size
  // whose products stay normal, and not all of them 0.
  const auto fits = [](Float4 c) {
    const Float4 size = reinterpret_cast<Float4>(reinterpret_cast<Int4>(c) & 0x7fffffff);
    return (c == 0) | (size >= kMinComponent);
  };
  const Int4 good = (squared <= maxSquaredLength_) & fits(dx) & fits(dy) & fits(dz) &
                    ((dx != 0) | (dy != 0) | (dz != 0));
  const int lanes = (1 << count) - 1;
  if ((LaneBits(good) & lanes) != lanes) return false;
  const Int4 cell = cells::CellsOf(-dx, -dy, -dz);
  for (int l = 0; l < count; ++l) {
    cells[l] = &bits_[((static_cast<std::size_t>(firstLight + l) - 1) * kCells +
                       static_cast<std::size_t>(cell[l])) *
                      static_cast<std::size_t>(words_)];
  }
  return true;
}

}  // namespace tracer
