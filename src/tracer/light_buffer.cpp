// LightBuffer: the direction cells around each light and the casters each
// cell must keep, widened by margins that cover every rounding of the exact
// shadow tests.
#include "tracer/light_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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
// real line through P along d. For each culled kind its file shows (beside
// its ShadowMargin)
//
//   (1) a counted crossing puts X within R + delta of the caster's bounding
//       ball (centre C, radius R), delta the kind's margin;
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
// Every margin is doubled (kSafety) before use, and so is |e| <= u D' (1 + u).
// The reach rho, the cells' spreads and the angles are worked in double with
// a little slack (cells::AddBall), far above the double roundings and above
// the 3 sqrt(2) u radians by which the cell lookup's float roundings can move
// a direction out of the cell it names (cells::CellsOf).

using bounds::kU;
constexpr double kMaxSegment = 0x1p25;

}  // namespace

LightBuffer::LightBuffer(const scene::Scene& scene, Options options)
    : marginScale_(options.marginScale) {
  const int lights = RecordCount(scene.lights, scene.counts.lightCount);
  // Too little to cull, or more cells than are worth it: no grid (every
  // query falls back to the full scan). A query's lookup costs about what
  // a dozen full tests of weight 1 or three of weight 4 do (measured on the
  // example scenes: with less, two of them traced slower).
  objects_ = Objects(scene, lights, options.minCastersWeight);
  if (!objects_.HasCells()) return;

  lights_.resize(static_cast<std::size_t>(lights) + 1);
  for (int l = 1; l <= lights; ++l) {
    lights_[l].position = scene.lights[l].position;
    lights_[l].built = bounds::Usable(scene.lights[l].position);
  }

  // The segment bound D: twice the farthest reach of any caster from any
  // light, so points among the casters and well around them are covered;
  // points beyond (far out on an unbounded object) fall back to the full
  // scan. Stored as the largest float not above D^2, to compare with the
  // query's |d|^2.
  double extent = 0;
  for (int bit = 0; bit < objects_.Objects(); ++bit) {
    objects_.VisitObject(scene, bit, [&](const auto& record, scene::ObjectKind, int) {
      const bounds::Bound b = BoundOf(record);
      if (!b.usable) return;
      for (int l = 1; l <= lights; ++l) {
        if (!lights_[l].built) continue;
        const Vec3 p = lights_[l].position;
        extent = std::max(extent, bounds::Length(b.x - p.x, b.y - p.y, b.z - p.z) + b.radius);
      }
    });
  }
  const double bound = std::min(2 * extent, kMaxSegment);
  float squared = static_cast<float>(bound * bound);
  if (static_cast<double>(squared) > bound * bound) squared = std::nextafter(squared, 0.0f);
  maxSquaredLength_ = squared;

  for (int l = 1; l <= lights; ++l) {
    if (!lights_[l].built) continue;
    std::uint64_t* const grid = objects_.Cell(l - 1, 0);
    const Vec3 p = lights_[l].position;
    for (int bit = 0; bit < objects_.Objects(); ++bit) {
      const Ball ball = WidenedBound(scene, l, bit);
      cells::AddBall(grid, objects_.Words(), bit, ball.x - p.x, ball.y - p.y, ball.z - p.z,
                     ball.radius);
      // A kind may keep further cells that no margin covers (its AddSlopeCells).
      objects_.VisitObject(scene, bit, [&](const auto& record, scene::ObjectKind, int) {
        if constexpr (requires { AddSlopeCells(grid, 0, bit, record); }) {
          AddSlopeCells(grid, objects_.Words(), bit, record);
        }
      });
    }
  }
}

Ball LightBuffer::WidenedBound(const scene::Scene& scene, int light, int bit) const {
  const bool built = light >= 1 && light < static_cast<int>(lights_.size()) &&
                     lights_[static_cast<std::size_t>(light)].built;
  const Vec3 p = built ? lights_[static_cast<std::size_t>(light)].position : Vec3{};
  const double d = std::sqrt(static_cast<double>(maxSquaredLength_)) * (1 + 2 * kU);
  return objects_.Widened(
      scene, bit, marginScale_, [&](const auto& record, const bounds::Bound& b) {
        if (!built) return static_cast<double>(INFINITY);
        const double toCentre = bounds::Length(b.x - p.x, b.y - p.y, b.z - p.z) + d * (1 + kU);
        return ShadowMargin(record, b, p, d, toCentre) + kU * d * (1 + kU) +
               0x1p-40 * (1 + toCentre + b.radius);
      });
}

bool LightBuffer::Keeps(int light, int cell, int bit) const {
  if (light < 1 || light >= static_cast<int>(lights_.size()) || !lights_[light].built) return true;
  return objects_.Keeps(light - 1, cell, bit);
}

bool LightBuffer::Cells(int firstLight, const Vec3* lightPositions, Float4 dx, Float4 dy, Float4 dz,
                        Float4 squared, int count, const std::uint64_t** cells) const {
  if (firstLight < 1 || firstLight + count > static_cast<int>(lights_.size())) return false;
  for (int l = 0; l < count; ++l) {
    if (!BuiltFor(firstLight + l, lightPositions[l])) return false;
  }
  // Within the proven bound (NaN fails), every component 0 or of a size
  // whose products stay normal, and not all of them 0.
  const Int4 good = (squared <= maxSquaredLength_) & Objects::Fits(dx) & Objects::Fits(dy) &
                    Objects::Fits(dz) & ((dx != 0) | (dy != 0) | (dz != 0));
  const int lanes = (1 << count) - 1;
  if ((LaneBits(good) & lanes) != lanes) return false;
  const Int4 cell = cells::CellsOf(-dx, -dy, -dz);
  for (int l = 0; l < count; ++l) cells[l] = objects_.Cell(firstLight + l - 1, cell[l]);
  return true;
}

}  // namespace tracer
