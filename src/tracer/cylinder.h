// The cylinder: its rules for the drivers, its nearest-hit and shadow tests, its bound,
// its surface and its margins for the light and camera buffers.
#pragma once

#include "scene/scene.h"
#include "tracer/bounds.h"
#include "tracer/hit_tests.h"
#include "tracer/lanes.h"
#include "tracer/surface.h"
#include "tracer/vec_math.h"

namespace tracer {

template <>
inline constexpr KindRules kRules<scene::Cylinder>{
    .castsShadow = true, .shadowCulled = true, .cameraCulled = true};

// The side, with oc the vector from the origin to the bottom centre: a ball's
// quadratic in x and z alone. Both queries work it and its roots
// (qb +- s) / qa by these expressions.
template <typename V, typename F, typename S>
[[gnu::always_inline]] constexpr SideQuadratic<F, S> CylinderSide(V oc, F dx, F dz, S radius) {
  const F qa = dx * dx + dz * dz;
  const F qb = dx * oc.x + dz * oc.z;
  const S qc = oc.x * oc.x + oc.z * oc.z - radius * radius;
  return {qa, qb, qc, Discriminant(qa, qb, qc)};
}

// Bottom disc, top disc (rims included), then one root of the side: the near
// one when it lies ahead, else the far one. When the examined root fails, the
// other is not tried. The discs compare the squared distance from the axis
// with r^2 here, the shadow test its square root with r: the program has
// always had them so.
[[gnu::always_inline]] inline bool Nearest(const scene::Cylinder& cylinder, Vec3 o, Vec3 d,
                                           float& best, int& face) {
  const Vec3 oc = cylinder.position - o;
  const float top = oc.y + cylinder.height;
  const float r2 = cylinder.radius * cylinder.radius;
  bool found = false;
  const auto take = [&](float t, int f) {
    best = t;
    face = f;
    found = true;
  };
  if (d.y != 0) {
    const float capT[2] = {DiscCrossing(oc.y, d.y), DiscCrossing(top, d.y)};
    for (int cap = 0; cap < 2; ++cap) {
      const float t = capT[cap];
      if (!(t > kMinCurvedT && Nearer(t, best))) continue;
      if (DiscDistanceSquared(oc, d.x, d.z, t) <= r2) take(t, cap + 1);
    }
  }
  // A ray that misses the infinite side or only touches it (disc <= 0).
  const SideQuadratic<float> q = CylinderSide(oc, d.x, d.z, cylinder.radius);
  if (!(q.disc > 0)) return found;
  const RootPair<float> roots = Roots(q.qa, q.qb, std::sqrt(q.disc));
  const float t = roots.second > 0 ? roots.second : roots.first;
  if (t > kMinCurvedT && Nearer(t, best) && WithinHeight(t, d.y, oc.y, top)) take(t, 3);
  return found;
}

// The same for the camera rays of a packet, lane by lane.
template <typename L, typename P>
[[gnu::always_inline]] inline void NearestLanes(const scene::Cylinder& cylinder, int i,
                                                const RayLanes<L, P>& rays, HitLanes<L>& best) {
  using F = typename L::F;
  constexpr int kKind = static_cast<int>(HitKind::kCylinder);
  const auto oc = cylinder.position - rays.origin;
  const P top = oc.y + cylinder.height;
  const float r2 = cylinder.radius * cylinder.radius;
  const typename L::I upright = rays.live & (rays.dy != 0);
  if (L::Bits(upright) != 0) {
    const P heights[2] = {oc.y, top};
    for (int cap = 0; cap < 2; ++cap) {
      const F t = DiscCrossing(heights[cap], rays.dy);
      best.Take(upright & (t > kMinCurvedT) & best.Nearer(t) &
                    (DiscDistanceSquared(oc, rays.dx, rays.dz, t) <= r2),
                t, kKind, i, cap + 1);
    }
  }
  const SideQuadratic<F, P> q = CylinderSide(oc, rays.dx, rays.dz, Spread<P>(cylinder.radius));
  const typename L::I side = rays.live & (q.disc > 0);
  if (L::Bits(side) == 0) return;
  const RootPair<F> roots = Roots(q.qa, q.qb, L::Sqrt(L::Select(side, q.disc, F{})));
  const F t = L::Select(roots.second > 0, roots.second, roots.first);
  best.Take(side & (t > kMinCurvedT) & best.Nearer(t) & WithinHeight(t, rays.dy, oc.y, top), t,
            kKind, i, 3);
}

// Both discs and both roots of the side, each with the height test.
template <typename S>
inline bool Crossings(S& s, const scene::Cylinder& cylinder) {
  using F = typename S::F;
  using P = decltype(s.point.x);
  const auto oc = cylinder.position - s.point;
  const P top = oc.y + cylinder.height;
  const float opacity = cylinder.surface.opacity;
  const typename S::I upright = s.live & (s.dy != 0);
  if (S::Lanes::Bits(upright) != 0) {
    for (const P height : {oc.y, top}) {
      const typename S::I ahead = upright & MayBeBetween0And1(height, s.dy);
      if (S::Lanes::Bits(ahead) == 0) continue;
      const F t = DiscCrossing(height, s.dy);
      Cross4(s,
             ahead & IsCrossing4(t) &
                 (S::Lanes::Sqrt(DiscDistanceSquared(oc, s.dx, s.dz, t)) <= cylinder.radius),
             opacity);
    }
  }
  const SideQuadratic<F, P> q = CylinderSide(oc, s.dx, s.dz, Spread<P>(cylinder.radius));
  const typename S::I side = s.live & (q.disc > 0);
  if (S::Lanes::Bits(side) == 0) return true;
  const RootPair<F> roots = Roots(q.qa, q.qb, S::Lanes::Sqrt(q.disc));
  for (const F t : {roots.first, roots.second}) {
    Cross4(s, side & WithinHeight(t, s.dy, oc.y, top) & IsCrossing4(t), opacity);
  }
  return true;
}

bounds::Bound BoundOf(const scene::Cylinder& c);

// HitFace 1 the bottom disc, 2 the top disc, 3 the side.
inline void Sample(const TraceInputs& in, const scene::Cylinder& cylinder, int face, Vec3& point,
                   Vec3, SurfaceSample& sample) {
  sample = {};
  if (face == 1) {
    sample.normal = {0, -1, 0};
  } else if (face == 2) {
    sample.normal = {0, 1, 0};
  } else {
    sample.normal = {point.x - cylinder.position.x, 0, point.z - cylinder.position.z};
    NormalizeVec3(sample.normal);
  }
  AxialCoordinates(cylinder.surface, cylinder.position, cylinder.height, point, sample);
  FinishSample(in, cylinder.surface, sample.u, sample.v, sample);
}

// The margins by which the light buffer (segments up to d long from the
// light, |C - P| at most toCentre for the bound's centre C) and the camera
// buffer (|C - o| at most toCentre) widen the bound: the
// largest distance beyond it at which the tests can find a crossing or a hit.
// Proved beside them.
double ShadowMargin(const scene::Cylinder& cylinder, const bounds::Bound& b, Vec3 light, double d,
                    double toCentre);
double CameraMargin(const scene::Cylinder& cylinder, const bounds::Bound& b, Vec3 origin,
                    double toCentre);

}  // namespace tracer
