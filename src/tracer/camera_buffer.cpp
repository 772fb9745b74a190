// CameraBuffer: the direction cells about the camera and the objects each
// must keep, widened by margins that cover every rounding of the exact
// nearest-hit tests.
#include "tracer/camera_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "tracer/bounds.h"
#include "tracer/object_tables.h"
#include "tracer/vec_math.h"

namespace tracer {
namespace {

// --- Why an object may be left out -----------------------------------------
//
// A ray from the camera's position o along d (floats; the tracer normalises
// d, and the query checks |fl(d.d) - 1| <= 2^-20, so |d|^2 lies within
// eta = 19.01u of 1, u = 2^-24). The nearest-hit test of an object accepts a
// float t^ > 0 (or > 0.01); X = o + t^ d in real arithmetic is a point of
// the ray itself. For each culled kind we show
//
//   (1) an accepted hit puts X within R + delta of the object's bounding
//       sphere (centre C, radius R), delta the kind's margin below,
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
//
// Boxes (corners p1, p2; G the largest corner coordinate in size). A face
// of axis a takes t^ = fl(fl(k - o.a) / d.a), so X.a lies within
// 2.0001u |k - o.a| of k; the other coordinates pass v^ = fl(o.b + fl(t^
// d.b)) within the corners' range, X.b = v^ / (1 + e) - t^ d.b e', and
// |t^ d.b| = |X.b - o.b| <= G + eps + |o.b|, so X.b lies within eps <=
// 2.0002u (G + |o|max) of the range, as does every coordinate:
//   delta = sqrt(3) 2.0002u (G + |o|max).
//
// Cylinders (base centre C, radius r, height H). The side is the light
// buffer's two-term discriminant (the same bound, whatever t^), so X lies
// within CurvedExcess(Q, r) of the side's radius about C's axis, and its
// height test puts X.y within 3.001u (Q + |H|) of C.y .. C.y + H. A disc
// takes t^ = fl(h / d.y), X.y within 3.0001u (Q + |H|) of its plane, and
// accepts fl(ex ex + ez ez) <= fl(r r), ex = fl(o'.x - fl(t^ d.x)): the
// distance of X from the axis is at most |r| (1 + 2u) + 1.5u (|C - o| +
// |t^ d|), with |t^ d| = |X - o| <= Q + |H| + R + delta. So
//   delta = CurvedExcess(Q, r) + 8.01u (Q + |H| + R)
// covers both (R = sqrt(r^2 + H^2 / 4)).
//
// Every margin is doubled (kSafety) before use.

using bounds::Bound;
using bounds::kU;
constexpr double kSafety = 2;
constexpr float kMinComponent = 0x1p-40f;
constexpr float kUnitSlack = 0x1p-20f;

// A bound above 64 MB of cells would cost more to build than it saves.
constexpr std::size_t kMaxWords = std::size_t{8} << 20;

// delta of the proof for the camera at o, |C - o| at most toCentre (C the
// bounding sphere's centre).
double Margin(const Bound& b, Vec3 o, double toCentre) {
  switch (b.kind) {
    case Bound::Kind::kSphere: {
      const double q = toCentre + b.size;
      const double root = 11.27 * std::sqrt(kU) * q;
      const double excess = b.size > 0 ? std::min(root, 63.51 * kU * q * q / b.size) : root;
      return excess + kU * q;
    }
    case Bound::Kind::kCylinder: {
      const double q = toCentre + b.height / 2 + b.size;
      return bounds::CurvedExcess(q, b.size) + 8.01 * kU * (q + b.height + b.radius);
    }
    case Bound::Kind::kBox:
      return std::sqrt(3.0) * 2.0002 * kU * (b.size + bounds::MaxMagnitude(o));
    case Bound::Kind::kCone:
      break;  // not culled
  }
  return INFINITY;
}

}  // namespace

CameraBuffer::CameraBuffer(const scene::Scene& scene, Vec3 origin, Options options)
    : marginScale_(options.marginScale), origin_(origin) {
  const int spheres = RecordCount(scene.spheres, scene.counts.sphereCount);
  const int boxes = RecordCount(scene.boxes, scene.counts.boxCount);
  const int cylinders = RecordCount(scene.cylinders, scene.counts.cylinderCount);
  firstBox_ = spheres;
  firstCylinder_ = spheres + boxes;
  objects_ = spheres + boxes + cylinders;
  words_ = (objects_ + 63) / 64;
  const std::size_t total = std::size_t{cells::kCount} * static_cast<std::size_t>(words_);
  const int weight = spheres + 4 * (boxes + cylinders);
  if (objects_ == 0 || weight < options.minObjectsWeight || total > kMaxWords ||
      !bounds::Usable(origin)) {
    return;
  }
  bits_.assign(total, 0);
  for (int bit = 0; bit < objects_; ++bit) {
    const Ball ball = WidenedBound(scene, bit);
    cells::AddBall(bits_.data(), words_, bit, ball.x - origin.x, ball.y - origin.y,
                   ball.z - origin.z, ball.radius);
  }
}

CameraBuffer::Ball CameraBuffer::WidenedBound(const scene::Scene& scene, int bit) const {
  // No cones here: past the cylinders lies nothing.
  const Bound b = bounds::CasterBound(scene, bit, firstBox_, firstCylinder_, objects_);
  if (!b.usable) return {b.x, b.y, b.z, INFINITY};
  const double toCentre = bounds::Length(b.x - origin_.x, b.y - origin_.y, b.z - origin_.z);
  const double margin = Margin(b, origin_, toCentre) + 0x1p-40 * (1 + toCentre + b.radius);
  return {b.x, b.y, b.z, b.radius + marginScale_ * kSafety * margin};
}

bool CameraBuffer::Keeps(int cell, int bit) const {
  if (bits_.empty()) return true;
  return (bits_[static_cast<std::size_t>(cell) * static_cast<std::size_t>(words_) +
                static_cast<std::size_t>(bit / 64)] >>
              (bit % 64) &
          1) != 0;
}

const std::uint64_t* CameraBuffer::Cell(Vec3 origin, Vec3 direction) const {
  // Bit for bit the origin the grid was built for.
  static_assert(sizeof(Vec3) == 3 * sizeof(float));
  if (bits_.empty() || std::memcmp(&origin, &origin_, sizeof(Vec3)) != 0) return nullptr;
  // Of unit length (NaN fails), each component 0 or of a size whose
  // products stay normal.
  if (!(std::fabs(DotVec3(direction, direction) - 1) <= kUnitSlack)) return nullptr;
  const auto fits = [](float c) { return c == 0 || std::fabs(c) >= kMinComponent; };
  if (!(fits(direction.x) && fits(direction.y) && fits(direction.z))) return nullptr;
  return &bits_[static_cast<std::size_t>(cells::CellOf(direction)) *
                static_cast<std::size_t>(words_)];
}

}  // namespace tracer
