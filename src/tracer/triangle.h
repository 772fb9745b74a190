// The triangle: its nearest-hit test and its surface. Triangles cast no
// shadow, and neither buffer culls them (their inside test loses its
// accuracy on some rays, so that no margin bounds where a hit can lie).
#pragma once

#include <cmath>

#include "scene/scene.h"
#include "tracer/hit_tests.h"
#include "tracer/lanes.h"
#include "tracer/surface.h"
#include "tracer/vec_math.h"

namespace tracer {

template <>
inline constexpr KindRules kRules<scene::Triangle>{
    .castsShadow = false, .shadowCulled = false, .cameraCulled = false};

// The inside tests and the nearest-hit test are templates on the lane type
// as the shared helpers are (float for one ray, a lane vector for a packet
// of camera rays): every branch below depends on the triangle alone, so each
// lane works the one ray's expressions. The result is a bool for one ray and
// a lane mask for a packet.
template <typename F>
[[gnu::always_inline]] inline auto InsideTriangleBoundary(F alpha, F beta) {
  return (alpha >= 0) & (beta >= 0) & (alpha + beta < 1);
}

inline float Component(Vec3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// The fallback inside test for the triangles the x-y solve cannot decide: the
// same equation q = alpha * e1 + beta * e2 solved by Cramer's rule in the
// projection that drops the axis along which the normal is largest. That
// projection keeps the triangle's area as large as it can be, so it is only
// singular for a triangle without area, which holds no point.
template <typename F>
[[gnu::always_inline]] inline auto InsideByProjection(Vec3 normal, Vec3 e1, Vec3 e2, F qx, F qy,
                                                      F qz) {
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
  const F qi = i == 0 ? qx : qy;
  const F qj = j == 1 ? qy : qz;
  const float det = e1i * e2j - e2i * e1j;
  if (det == 0) return decltype(InsideTriangleBoundary(qi, qj)){};
  const F alpha = (qi * e2j - e2i * qj) / det;
  const F beta = (e1i * qj - qi * e1j) / det;
  return InsideTriangleBoundary(alpha, beta);
}

// Q - p1 = alpha * e1 + beta * e2 for the hit point Q = (px, py, pz), solved
// from the x and y components with the pivot on whichever edge through p1 is
// at least 0.1 long in x. The edges p1-p2 and p1-p3 belong to the triangle,
// the edge p2-p3 does not.
template <typename F>
[[gnu::always_inline]] inline auto InsideTriangle(const scene::Triangle& triangle, F px, F py,
                                                  F pz) {
  const Vec3 e1 = triangle.p2 - triangle.p1;
  const Vec3 e2 = triangle.p3 - triangle.p1;
  const F qx = px - triangle.p1.x;
  const F qy = py - triangle.p1.y;
  if (std::fabs(e1.x) >= 0.1f) {
    const float divisor = e2.y - e2.x * e1.y / e1.x;
    if (divisor != 0) {
      const F beta = (qy - qx * e1.y / e1.x) / divisor;
      const F alpha = (qx - beta * e2.x) / e1.x;
      return InsideTriangleBoundary(alpha, beta);
    }
  } else if (std::fabs(e2.x) >= 0.1f) {
    const float divisor = e1.y - e1.x * e2.y / e2.x;
    if (divisor != 0) {
      const F alpha = (qy - qx * e2.y / e2.x) / divisor;
      const F beta = (qx - alpha * e1.x) / e2.x;
      return InsideTriangleBoundary(alpha, beta);
    }
  }
  return InsideByProjection(triangle.normal, e1, e2, qx, qy, pz - triangle.p1.z);
}

// One-sided: seen only against its normal, at the crossing of its plane
// (PlaneCrossing); the inside test runs only for a nearer candidate.
[[gnu::always_inline]] inline bool Nearest(const scene::Triangle& triangle, Vec3 o, Vec3 d,
                                           float& best, int&) {
  const float denom = DotDirection(triangle.normal, d.x, d.y, d.z);
  if (!(denom < 0)) return false;
  const float t = PlaneCrossing(triangle.normal, triangle.d, o, denom);
  if (!(t > 0 && Nearer(t, best))) return false;
  const Vec3 hitPoint = o + t * d;
  return InsideTriangle(triangle, hitPoint.x, hitPoint.y, hitPoint.z) && TakeIfNearer(t, best);
}

// The same for the camera rays of a packet, lane by lane: the hit point is
// o + t * d in each lane, as the one ray's.
template <typename L, typename P>
[[gnu::always_inline]] inline void NearestLanes(const scene::Triangle& triangle, int i,
                                                const RayLanes<L, P>& rays, HitLanes<L>& best) {
  using F = typename L::F;
  const F denom = DotDirection(triangle.normal, rays.dx, rays.dy, rays.dz);
  const typename L::I facing = rays.live & (denom < 0);
  if (L::Bits(facing) == 0) return;
  const F t = PlaneCrossing(triangle.normal, triangle.d, rays.origin, denom);
  const typename L::I ahead = facing & (t > 0) & best.Nearer(t);
  if (L::Bits(ahead) == 0) return;
  const auto& o = rays.origin;
  const typename L::I inside =
      InsideTriangle(triangle, o.x + t * rays.dx, o.y + t * rays.dy, o.z + t * rays.dz);
  best.Take(ahead & inside, t, static_cast<int>(HitKind::kTriangle), i, 0);
}

// The normal made unit length, u and v the world x and z.
inline void Sample(const TraceInputs& in, const scene::Triangle& triangle, int, Vec3& point, Vec3,
                   SurfaceSample& sample) {
  Vec3 normal = triangle.normal;
  NormalizeVec3(normal);
  FlatSample(in, triangle.surface, normal, point, sample);
}

}  // namespace tracer
