// Bounding balls of the objects the direction buffers cull, and the error
// bound of the round discriminant test that more than one kind's margin uses.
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

// --- The round discriminant test ---------------------------------------------
//
// A ball of centre C and radius r, and a shadow segment from P along d (the
// frame of the proof is in light_buffer.cpp). The test works o = fl(C - P),
// b = fl(o.d), c = fl(fl(o.o) - fl(r r)), a = fl(d.d), disc = fl(fl(b b) -
// fl(a c)) > 0, t^ = fl(fl(b +- fl(sqrt disc)) / a), each value rounded no
// more often than kRoundTest allows. Let C' = P + o (|C' - C| <=
// u |C - P|), b0 = o.d, a0 = d.d, dist the distance of C' from the line and
// D0 = b0^2 - a0 (|o|^2 - r^2) = a0 (r^2 - dist^2). The usual bounds for
// sums of products (gamma_3 and gamma_4) give |b - b0| <= 3.0001u |o| |d|,
// |c - (|o|^2 - r^2)| <= 4.001u (|o|^2 + r^2), |a - a0| <= 3.0001u a0,
// hence |disc - D0| <= 17.01u a0 (|o|^2 + r^2) =: a0 E. With disc > 0,
// h^2 = r^2 - dist^2 + E > 0 and sqrt(disc) <= sqrt(a0) h (1 + u). Then
// a0 t^ - b0 = (b - b0) +- s^ + eta (b +- s^) with |eta| <= 5.0001u
// (gamma_5: a's three roundings, the sum's and the quotient's), so
// |a0 t^ - b0| <= sqrt(a0) (h (1 + 6.0002u) + 8.0003u |o|). Since
// |X - C'|^2 = dist^2 + (a0 t^ - b0)^2 / a0 and h <= (|o| + r) (1 + 10u),
// |X - C'|^2 <= r^2 + 48.01u (|o| + r)^2. With Q = |C - P| + |r|
// (>= (|o| + |r|) / (1 + u)),
//   |X - C| <= |r| + min(7.001 sqrt(u) Q, 24.51u Q^2 / |r|) + u Q,
// the first form from sqrt(r^2 + x) <= |r| + sqrt(x), the second from
// sqrt(r^2 + x) <= |r| + x / (2|r|).
// In two terms (x and z alone, for the side of an upright object about its
// axis) every sum has one term fewer, so the same bound holds for the
// distance of X from the axis through C.
double CurvedExcess(double q, double r) {
  const double root = 7.001 * std::sqrt(kU) * q;
  const double excess = r > 0 ? std::min(root, 24.51 * kU * q * q / r) : root;
  return excess + kU * q;
}

}  // namespace tracer::bounds
