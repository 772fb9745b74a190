// The plane: its nearest-hit and shadow tests and its surface. Planes are
// unbounded: neither buffer culls them.
#pragma once

#include "scene/scene.h"
#include "tracer/hit_tests.h"
#include "tracer/lanes.h"
#include "tracer/surface.h"

namespace tracer {

template <>
inline constexpr KindRules kRules<scene::Plane>{
    .castsShadow = true, .shadowCulled = false, .cameraCulled = false};

// Both queries work n.direction and the plane's t by the same expressions;
// the nearest hit sees a plane only from the side its normal points to
// (n.d < 0, t > 0), while light is blocked from both sides.
[[gnu::always_inline]] inline bool Nearest(const scene::Plane& plane, Vec3 o, Vec3 d, float& best,
                                           int&) {
  const float denom = DotDirection(plane.normal, d.x, d.y, d.z);
  if (!(denom < 0)) return false;
  const float t = PlaneCrossing(plane.normal, static_cast<float>(plane.d), o, denom);
  return t > 0 && TakeIfNearer(t, best);
}

template <typename L, typename P>
[[gnu::always_inline]] inline void NearestLanes(const scene::Plane& plane, int i,
                                                const RayLanes<L, P>& rays, HitLanes<L>& best) {
  const typename L::F denom = DotDirection(plane.normal, rays.dx, rays.dy, rays.dz);
  const typename L::I facing = rays.live & (denom < 0);
  if (L::Bits(facing) == 0) return;
  const typename L::F t =
      PlaneCrossing(plane.normal, static_cast<float>(plane.d), rays.origin, denom);
  best.Take(facing & (t > 0) & best.Nearer(t), t, static_cast<int>(HitKind::kPlane), i, 0);
}

template <typename S>
[[gnu::always_inline]] inline bool Crossings(S& s, const scene::Plane& plane) {
  const typename S::F denom = DotDirection(plane.normal, s.dx, s.dy, s.dz);
  const typename S::F t = PlaneCrossing(plane.normal, static_cast<float>(plane.d), s.point, denom);
  Cross4(s, s.live & (denom != 0) & IsCrossing4(t), plane.surface.opacity);
  return true;
}

// The normal as stored (not unit length), u and v the world x and z.
inline void Sample(const TraceInputs& in, const scene::Plane& plane, int, Vec3& point, Vec3,
                   SurfaceSample& sample) {
  FlatSample(in, plane.surface, plane.normal, point, sample);
}

}  // namespace tracer
