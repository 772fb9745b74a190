// Angle arithmetic: the quantised rules that give the round kinds their
// texture coordinates and bumps their tilt.
#include "tracer/angles.h"

#include <cmath>

#include "exact_math/exact_math.h"
#include "scene/rounding.h"

namespace tracer {

int AngleIndex(float angle) { return scene::LowBits(scene::NearestWhole(angle), 255); }

// A vertical vector gives 63 (up) and 191 (down, and also the null vector)
// rather than the exact quarter turns 64 and 192: the texture seams and the
// bump grid at the poles depend on these values.
//
// The quotient p / q is single like all tracer arithmetic; the arc tangent
// (correctly rounded) and its scaling to BinaryAngle units are evaluated in
// double and rounded to single once, at the end.
float BinaryAngleOf(float p, float q) {
  if (q == 0) return p > 0 ? 63.0f : 191.0f;
  const float ratio = p / q;
  return exact_math::AtanThen(static_cast<double>(ratio), [q](double arcTangent) {
    const double angle = arcTangent * 128.0 / static_cast<double>(kPi);
    if (q > 0) return static_cast<float>(angle);
    return static_cast<float>(angle + 128.0);
  });
}

Angles DirectionToAngles(const tables::LookupTables& tables, Vec3 normal) {
  Angles result;
  result.azimuth = BinaryAngleOf(-normal.x, normal.z);
  const int i = AngleIndex(result.azimuth);
  // The length of the horizontal part, measured through the rounded
  // azimuth, so slightly short of sqrt(nx^2 + nz^2).
  const float horizontal = tables.cosTable[i] * normal.z - tables.sinTable[i] * normal.x;
  result.elevation = BinaryAngleOf(normal.y, horizontal);
  return result;
}

Vec3 AnglesToDirection(const tables::LookupTables& tables, float azimuth, float elevation) {
  const int i = AngleIndex(azimuth);
  const int j = AngleIndex(elevation);
  return {-tables.sinTable[i] * tables.cosTable[j], tables.sinTable[j],
          tables.cosTable[i] * tables.cosTable[j]};
}

}  // namespace tracer
