// The cone: its rules for the drivers, its nearest-hit and shadow tests, its bound,
// its surface and its margin for the light buffer (the camera buffer does not cull it).
#pragma once

#include <cmath>

#include "scene/scene.h"
#include "tracer/bounds.h"
#include "tracer/hit_tests.h"
#include "tracer/lanes.h"
#include "tracer/surface.h"
#include "tracer/vec_math.h"

namespace tracer {

template <>
inline constexpr KindRules kRules<scene::Cone>{
    .castsShadow = true, .shadowCulled = true, .cameraCulled = false};

// A cone of height 0 (or so flat that radius / height overflows) has no side
// to solve for: it is its base disc alone. Testing the slope rather than the
// height also covers radius = height = 0, whose slope is NaN.
[[gnu::always_inline]] inline bool ConeHasSide(float slope) { return std::isfinite(slope); }

// The radius v of the double cone of slope k at the height of the origin,
// with oc the vector from the origin to the base centre.
template <typename S>
[[gnu::always_inline]] constexpr S ConeRadiusAtOrigin(S ocy, S k, S radius) {
  return k * ocy + radius;
}

// The side of the double cone of slope k = radius / height, with oc the
// vector from the origin to the base centre and v its radius at the origin's
// height. Both queries work it and its roots by these expressions.
template <typename V, typename F, typename S>
[[gnu::always_inline]] constexpr SideQuadratic<F, S> ConeSide(V oc, F dx, F dy, F dz, S k, S v) {
  const F qa = dx * dx + dz * dz - k * k * (dy * dy);
  const F qb = dx * oc.x + dz * oc.z - k * v * dy;
  const S qc = oc.x * oc.x + oc.z * oc.z - v * v;
  return {qa, qb, qc, Discriminant(qa, qb, qc)};
}

// A direction parallel to the slope meets the double cone once:
// qa t^2 - 2 qb t + qc = 0 loses its square term (disc > 0 means qb != 0).
template <typename F, typename S>
[[gnu::always_inline]] inline F ConeSlopeRoot(const SideQuadratic<F, S>& q) {
  return q.qc / (q.qb + q.qb);
}

// The base disc, then both roots of the side, each against the best so far;
// the height test keeps the part of the double cone between base and apex.
// The disc compares the distance from the axis with r here, the shadow test
// its square with r^2: the program has always had them so.
[[gnu::always_inline]] inline bool Nearest(const scene::Cone& cone, Vec3 o, Vec3 d, float& best,
                                           int& face) {
  const Vec3 oc = cone.position - o;
  const float k = cone.radius / cone.height;
  const float top = oc.y + cone.height;
  bool found = false;
  const auto take = [&](float t, int f) {
    best = t;
    face = f;
    found = true;
  };
  if (d.y != 0) {
    const float t = DiscCrossing(oc.y, d.y);
    if (t > kMinCurvedT && Nearer(t, best) &&
        std::sqrt(DiscDistanceSquared(oc, d.x, d.z, t)) <= cone.radius) {
      take(t, 1);
    }
  }
  if (!ConeHasSide(k)) return found;
  const SideQuadratic<float> q =
      ConeSide(oc, d.x, d.y, d.z, k, ConeRadiusAtOrigin(oc.y, k, cone.radius));
  if (!(q.disc > 0)) return found;
  float roots[2];
  int count = 1;
  if (q.qa == 0) {
    roots[0] = ConeSlopeRoot(q);
  } else {
    const RootPair<float> pair = Roots(q.qa, q.qb, std::sqrt(q.disc));
    roots[0] = pair.first;
    roots[1] = pair.second;
    count = 2;
  }
  for (int r = 0; r < count; ++r) {
    const float t = roots[r];
    if (t > kMinCurvedT && Nearer(t, best) && WithinHeight(t, d.y, oc.y, top)) take(t, 2);
  }
  return found;
}

// The same for the camera rays of a packet, lane by lane.
template <typename L, typename P>
[[gnu::always_inline]] inline void NearestLanes(const scene::Cone& cone, int i,
                                                const RayLanes<L, P>& rays, HitLanes<L>& best) {
  using F = typename L::F;
  constexpr int kKind = static_cast<int>(HitKind::kCone);
  const auto oc = cone.position - rays.origin;
  const float k = cone.radius / cone.height;
  const P top = oc.y + cone.height;
  const typename L::I upright = rays.live & (rays.dy != 0);
  if (L::Bits(upright) != 0) {
    const F t = DiscCrossing(oc.y, rays.dy);
    const typename L::I ahead = upright & (t > kMinCurvedT) & best.Nearer(t);
    if (L::Bits(ahead) != 0) {
      best.Take(ahead & (L::Sqrt(DiscDistanceSquared(oc, rays.dx, rays.dz, t)) <= cone.radius), t,
                kKind, i, 1);
    }
  }
  if (!ConeHasSide(k)) return;
  const P slope = Spread<P>(k);
  const SideQuadratic<F, P> q = ConeSide(oc, rays.dx, rays.dy, rays.dz, slope,
                                         ConeRadiusAtOrigin(oc.y, slope, Spread<P>(cone.radius)));
  const typename L::I side = rays.live & (q.disc > 0);
  if (L::Bits(side) == 0) return;
  // A lane along the slope has the one root.
  const typename L::I parallel = q.qa == 0;
  const RootPair<F> pair = Roots(q.qa, q.qb, L::Sqrt(L::Select(side, q.disc, F{})));
  const F t1 = L::Select(parallel, ConeSlopeRoot(q), pair.first);
  best.Take(side & (t1 > kMinCurvedT) & best.Nearer(t1) & WithinHeight(t1, rays.dy, oc.y, top), t1,
            kKind, i, 2);
  const F t2 = pair.second;
  best.Take(side & ~parallel & (t2 > kMinCurvedT) & best.Nearer(t2) &
                WithinHeight(t2, rays.dy, oc.y, top),
            t2, kKind, i, 2);
}

// The base disc and the roots of the side, each with the same height test.
template <typename S>
inline bool Crossings(S& s, const scene::Cone& cone) {
  using F = typename S::F;
  using P = decltype(s.point.x);
  const auto oc = cone.position - s.point;
  const float k = cone.radius / cone.height;
  const P top = oc.y + cone.height;
  const float opacity = cone.surface.opacity;
  const typename S::I ahead = s.live & (s.dy != 0) & MayBeBetween0And1(oc.y, s.dy);
  if (S::Lanes::Bits(ahead) != 0) {
    const F t = DiscCrossing(oc.y, s.dy);
    Cross4(s,
           ahead & IsCrossing4(t) &
               (DiscDistanceSquared(oc, s.dx, s.dz, t) <= cone.radius * cone.radius),
           opacity);
  }
  if (!ConeHasSide(k)) return true;
  const P slope = Spread<P>(k);
  const SideQuadratic<F, P> q = ConeSide(oc, s.dx, s.dy, s.dz, slope,
                                         ConeRadiusAtOrigin(oc.y, slope, Spread<P>(cone.radius)));
  const typename S::I side = s.live & (q.disc > 0);
  if (S::Lanes::Bits(side) == 0) return true;
  const typename S::I parallel = q.qa == 0;
  const RootPair<F> roots = Roots(q.qa, q.qb, S::Lanes::Sqrt(q.disc));
  const F t1 = S::Lanes::Select(parallel, ConeSlopeRoot(q), roots.first);
  const F t2 = roots.second;
  Cross4(s, side & WithinHeight(t1, s.dy, oc.y, top) & IsCrossing4(t1), opacity);
  Cross4(s, side & ~parallel & WithinHeight(t2, s.dy, oc.y, top) & IsCrossing4(t2), opacity);
  return true;
}

// Usable only for a finite slope up to 16 and values up to 2^20 in size (what
// the proof of its margin covers).
bounds::Bound BoundOf(const scene::Cone& c);

// HitFace 1 the base, 2 the side.
inline void Sample(const TraceInputs& in, const scene::Cone& cone, int face, Vec3& point, Vec3,
                   SurfaceSample& sample) {
  sample = {};
  if (face == 1) {
    sample.normal = {0, -1, 0};
  } else {
    const float dx = point.x - cone.position.x;
    const float dz = point.z - cone.position.z;
    // The slope normal (dx f, radius, dz f); on the axis itself (the apex)
    // there is no horizontal part to scale, and the normal points along the
    // axis.
    const float horizontal = std::sqrt(dx * dx + dz * dz);
    const float f = horizontal == 0 ? 0.0f : cone.height / horizontal;
    sample.normal = {dx * f, cone.radius, dz * f};
    NormalizeVec3(sample.normal);
  }
  AxialCoordinates(cone.surface, cone.position, cone.height, point, sample);
  FinishSample(in, cone.surface, sample.u, sample.v, sample);
}

// The segments whose direction d meets |d.x^2 + d.z^2 - k^2 d.y^2| >=
// kConeSlopeKappa |d|^2 (k the slope) are the ones the light buffer's margin
// covers; the cells of the others keep the cone (AddSlopeCells).
constexpr double kConeSlopeKappa = 1.0 / 16;

// The margins by which the light buffer (segments up to d long from the
// light, |C - P| at most toCentre for the bound's centre C) widen the bound: the
// largest distance beyond it at which the tests can find a crossing or a hit.
// Proved beside them.
double ShadowMargin(const scene::Cone& cone, const bounds::Bound& b, Vec3 light, double d,
                    double toCentre);
// The cells of the directions along the slope, which no margin covers (see
// ShadowMargin): the cone's bit is set in all of them.
void AddSlopeCells(std::uint64_t* grid, int words, int bit, const scene::Cone& cone);

}  // namespace tracer
