// The triangle: its nearest-hit test and its surface. Triangles cast no
// shadow, and neither buffer culls them (their inside test loses its
// accuracy on some rays, so that no margin bounds where a hit can lie).
#pragma once

#include <cmath>

#include "scene/scene.h"
#include "tracer/hit_tests.h"
#include "tracer/surface.h"
#include "tracer/vec_math.h"

namespace tracer {

template <>
inline constexpr KindRules kRules<scene::Triangle>{
    .castsShadow = false, .shadowCulled = false, .cameraCulled = false};

[[gnu::always_inline]] inline bool InsideTriangleBoundary(float alpha, float beta) {
  return alpha >= 0 && beta >= 0 && alpha + beta < 1;
}

inline float Component(Vec3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// The fallback inside test for the triangles the x-y solve cannot decide: the
// same equation q = alpha * e1 + beta * e2 solved by Cramer's rule in the
// projection that drops the axis along which the normal is largest. That
// projection keeps the triangle's area as large as it can be, so it is only
// singular for a triangle without area, which holds no point.
inline bool InsideByProjection(Vec3 normal, Vec3 e1, Vec3 e2, Vec3 q) {
  const float nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
  int i = 1, j = 2;  // drop x
  if (!(nx >= ny && nx >= nz)) {
    if (ny >= nz) {
      i = 0;  // drop y: solve in x-z
      j = 2;
    } else {
      i = 0;  // drop z: solve in x-y
      j = 1;
    }
  }
  const float e1i = Component(e1, i), e1j = Component(e1, j);
  const float e2i = Component(e2, i), e2j = Component(e2, j);
  const float qi = Component(q, i), qj = Component(q, j);
  const float det = e1i * e2j - e2i * e1j;
  if (det == 0) return false;
  const float alpha = (qi * e2j - e2i * qj) / det;
  const float beta = (e1i * qj - qi * e1j) / det;
  return InsideTriangleBoundary(alpha, beta);
}

// Q - p1 = alpha * e1 + beta * e2, solved from the x and y components with
// the pivot on whichever edge through p1 is at least 0.1 long in x. The
// edges p1-p2 and p1-p3 belong to the triangle, the edge p2-p3 does not.
inline bool InsideTriangle(const scene::Triangle& triangle, Vec3 hitPoint) {
  const Vec3 e1 = triangle.p2 - triangle.p1;
  const Vec3 e2 = triangle.p3 - triangle.p1;
  const float qx = hitPoint.x - triangle.p1.x;
  const float qy = hitPoint.y - triangle.p1.y;
  if (std::fabs(e1.x) >= 0.1f) {
    const float divisor = e2.y - e2.x * e1.y / e1.x;
    if (divisor != 0) {
      const float beta = (qy - qx * e1.y / e1.x) / divisor;
      const float alpha = (qx - beta * e2.x) / e1.x;
      return InsideTriangleBoundary(alpha, beta);
    }
  } else if (std::fabs(e2.x) >= 0.1f) {
    const float divisor = e1.y - e1.x * e2.y / e2.x;
    if (divisor != 0) {
      const float alpha = (qy - qx * e2.y / e2.x) / divisor;
      const float beta = (qx - alpha * e1.x) / e2.x;
      return InsideTriangleBoundary(alpha, beta);
    }
  }
  return InsideByProjection(triangle.normal, e1, e2, hitPoint - triangle.p1);
}

// One-sided: seen only against its normal, at the crossing of its plane
// (PlaneCrossing); the inside test runs only for a nearer candidate.
[[gnu::always_inline]] inline bool Nearest(const scene::Triangle& triangle, Vec3 o, Vec3 d,
                                           float& best, int&) {
  const float denom = DotDirection(triangle.normal, d.x, d.y, d.z);
  if (!(denom < 0)) return false;
  const float t = PlaneCrossing(triangle.normal, triangle.d, o, denom);
  return t > 0 && Nearer(t, best) && InsideTriangle(triangle, o + t * d) && TakeIfNearer(t, best);
}

// The normal made unit length, u and v the world x and z.
SurfaceSample Sample(const TraceInputs& in, const scene::Triangle& triangle, int face, Vec3& point,
                     Vec3 direction);

}  // namespace tracer
