// Bounding spheres of the objects the direction buffers cull.
#include "tracer/bounds.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tracer::bounds {

bool Usable(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxMagnitude; }
bool Usable(Vec3 v) { return Usable(v.x) && Usable(v.y) && Usable(v.z); }

double Length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

double MaxMagnitude(Vec3 v) {
  return std::max({std::fabs(static_cast<double>(v.x)), std::fabs(static_cast<double>(v.y)),
                   std::fabs(static_cast<double>(v.z))});
}

Bound SphereBound(const scene::Sphere& s) {
  Bound b;
  b.usable = Usable(s.position) && Usable(s.radius);
  b.x = s.position.x;
  b.y = s.position.y;
  b.z = s.position.z;
  b.size = b.radius = std::fabs(static_cast<double>(s.radius));
  return b;
}

Bound BoxBound(const scene::Box& box) {
  Bound b;
  b.kind = Bound::Kind::kBox;
  b.usable = Usable(box.p1) && Usable(box.p2);
  const Vec3 p = box.p1, q = box.p2;
  b.x = (static_cast<double>(p.x) + q.x) / 2;
  b.y = (static_cast<double>(p.y) + q.y) / 2;
  b.z = (static_cast<double>(p.z) + q.z) / 2;
  b.radius = Length(static_cast<double>(q.x) - p.x, static_cast<double>(q.y) - p.y,
                    static_cast<double>(q.z) - p.z) /
             2;
  b.size = std::max(MaxMagnitude(p), MaxMagnitude(q));
  return b;
}

namespace {

// An upright shape on its base disc (a cylinder, a cone): the ball about
// the middle of its axis through the rim of the base.
Bound UprightBound(Bound::Kind kind, Vec3 position, float radius, float height) {
  Bound b;
  b.kind = kind;
  b.usable = Usable(position) && Usable(radius) && Usable(height);
  const double h = height;
  b.x = position.x;
  b.y = position.y + h / 2;
  b.z = position.z;
  b.size = std::fabs(static_cast<double>(radius));
  b.height = std::fabs(h);
  b.radius = std::sqrt(b.size * b.size + h * h / 4);
  return b;
}

}  // namespace

Bound CylinderBound(const scene::Cylinder& c) {
  return UprightBound(Bound::Kind::kCylinder, c.position, c.radius, c.height);
}

Bound ConeBound(const scene::Cone& c) {
  Bound b = UprightBound(Bound::Kind::kCone, c.position, c.radius, c.height);
  const float k = c.radius / c.height;
  b.usable = b.usable && std::isfinite(k) && std::fabs(k) <= kMaxConeSlope &&
             MaxMagnitude(c.position) <= kMaxConeMagnitude &&
             std::fabs(c.radius) <= kMaxConeMagnitude && std::fabs(c.height) <= kMaxConeMagnitude;
  b.slope = std::fabs(static_cast<double>(k));
  return b;
}

double CurvedExcess(double q, double r) {
  const double root = 7.001 * std::sqrt(kU) * q;
  const double excess = r > 0 ? std::min(root, 24.51 * kU * q * q / r) : root;
  return excess + kU * q;
}

// Caster `bit` in the buffer's order.
Bound CasterBound(const scene::Scene& scene, int bit, int firstBox, int firstCylinder,
                  int firstCone) {
  if (bit < firstBox) return SphereBound(scene.spheres[static_cast<std::size_t>(bit) + 1]);
  if (bit < firstCylinder) {
    return BoxBound(scene.boxes[static_cast<std::size_t>(bit - firstBox) + 1]);
  }
  if (bit < firstCone) {
    return CylinderBound(scene.cylinders[static_cast<std::size_t>(bit - firstCylinder) + 1]);
  }
  return ConeBound(scene.cones[static_cast<std::size_t>(bit - firstCone) + 1]);
}

}  // namespace tracer::bounds
