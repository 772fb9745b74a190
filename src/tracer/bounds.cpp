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

Bound UprightBound(Vec3 position, float radius, float height) {
  Bound b;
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

double CurvedExcess(double q, double r) {
  const double root = 7.001 * std::sqrt(kU) * q;
  const double excess = r > 0 ? std::min(root, 24.51 * kU * q * q / r) : root;
  return excess + kU * q;
}

}  // namespace tracer::bounds
