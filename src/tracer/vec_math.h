// The vector operations of the tracer: normalising, dot products, mirroring.
#pragma once

#include <cmath>

#include "tracer/vec3.h"

namespace tracer {

inline float DotVec3(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// In/out: v is replaced by v divided by its length (rounded to single first).
// A zero-length vector has no direction: it is left as it is (all zero), so
// a light standing exactly on the shaded point contributes nothing instead of
// spreading NaN through the colour sums.
inline void NormalizeVec3(Vec3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0) return;
  v.x = v.x / length;
  v.y = v.y / length;
  v.z = v.z / length;
}

// In/out: v is mirrored about the unit normal n, v - 2(v.n)n, and not
// renormalised.
inline void ReflectVec3(Vec3& v, Vec3 n) {
  float k = -DotVec3(v, n);
  k = k + k;
  v.x = v.x + k * n.x;
  v.y = v.y + k * n.y;
  v.z = v.z + k * n.z;
}

}  // namespace tracer
