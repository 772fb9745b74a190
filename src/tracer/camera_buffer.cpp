// CameraBuffer: the direction cells about the camera and the objects each
// must keep, widened by margins that cover every rounding of the exact
// nearest-hit tests.
#include "tracer/camera_buffer.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "tracer/bounds.h"
#include "tracer/vec_math.h"

namespace tracer {
namespace {

// --- Why an object may be left out -----------------------------------------
//
// A ray from the camera's position o along d (floats; the tracer normalises
// d, and the query checks |fl(d.d) - 1| <= 2^-20, so |d|^2 lies within
// eta = 19.01u of 1, u = 2^-24). The nearest-hit test of an object accepts a
// float t^ > 0 (or > 0.01); X = o + t^ d in real arithmetic is a point of
// the ray itself. For each culled kind its file shows (beside its
// CameraMargin)
//
//   (1) an accepted hit puts X within R + delta of the object's bounding
//       ball (centre C, radius R), delta the kind's margin,
//
// so the ray from o along d, the direction the cell is looked up by, passes
// within R + delta of C, and makes an angle of at most asin((R + delta) /
// |C - o|) with C - o; a cell keeps the object when its directions can come
// that close (cells::AddBall), so an object left out of the ray's cell has
// no hit for it. The bounds hold for any t^, however far: they bound X
// itself. The float error model, the bounds on the values (objects and
// camera up to 2^24, a component of d either 0 or at least 2^-40, so no
// product overflows and a result below 2^-126 has an absolute error that the
// floor 2^-40 (1 + Q) covers) are those of the light buffer's proof.
//
// Every margin is doubled (kSafety) before use.

}  // namespace

CameraBuffer::CameraBuffer(const scene::Scene& scene, Vec3 origin, Options options)
    : marginScale_(options.marginScale),
      origin_(origin),
      objects_(scene, bounds::Usable(origin) ? 1 : 0, options.minObjectsWeight) {
  if (!objects_.HasCells()) return;
  for (int bit = 0; bit < objects_.Objects(); ++bit) {
    const Ball ball = WidenedBound(scene, bit);
    cells::AddBall(objects_.Cell(0, 0), objects_.Words(), bit, ball.x - origin.x, ball.y - origin.y,
                   ball.z - origin.z, ball.radius);
  }
}

Ball CameraBuffer::WidenedBound(const scene::Scene& scene, int bit) const {
  return objects_.Widened(
      scene, bit, marginScale_, [&](const auto& record, const bounds::Bound& b) {
        const double toCentre = bounds::Length(b.x - origin_.x, b.y - origin_.y, b.z - origin_.z);
        return CameraMargin(record, b, origin_, toCentre) + 0x1p-40 * (1 + toCentre + b.radius);
      });
}

bool CameraBuffer::Keeps(int cell, int bit) const {
  return !objects_.HasCells() || objects_.Keeps(0, cell, bit);
}

const std::uint64_t* CameraBuffer::Cell(Vec3 origin, Vec3 direction) const {
  // Bit for bit the origin the grid was built for.
  static_assert(sizeof(Vec3) == 3 * sizeof(float));
  if (!objects_.HasCells() || std::memcmp(&origin, &origin_, sizeof(Vec3)) != 0) return nullptr;
  // Of unit length (NaN fails), each component 0 or of a size whose
  // products stay normal.
  if (!(std::fabs(DotVec3(direction, direction) - 1) <= kUnitSlack)) return nullptr;
  const auto fits = [](float c) { return c == 0 || std::fabs(c) >= Objects::kMinComponent; };
  if (!(fits(direction.x) && fits(direction.y) && fits(direction.z))) return nullptr;
  return objects_.Cell(0, cells::CellOf(direction));
}

}  // namespace tracer
