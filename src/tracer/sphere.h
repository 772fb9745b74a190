// The sphere: its rules for the drivers, its nearest-hit and shadow tests, its bound,
// its surface and its margins for the light and camera buffers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "scene/scene.h"
#include "tracer/angles.h"
#include "tracer/bounds.h"
#include "tracer/hit_tests.h"
#include "tracer/intersect.h"
#include "tracer/lanes.h"
#include "tracer/object_tables.h"
#include "tracer/surface.h"

namespace tracer {

template <>
inline constexpr KindRules kRules<scene::Sphere>{
    .castsShadow = true, .shadowCulled = true, .cameraCulled = true, .weight = 1};

// Both queries take oc = centre - origin and c = oc.oc - r^2, and b = the
// direction . oc (DotDirection). They part at the discriminant on purpose:
// the nearest-hit test's direction is of unit length, so it takes d.d as 1
// (disc = b^2 - c, roots b -+ s), while a shadow segment runs to the light
// unnormalised (disc = b^2 - a c, roots (b +- s) / a with a = d.d).
template <typename V, typename S>
[[gnu::always_inline]] constexpr S SphereC(V oc, S radius) {
  return oc.x * oc.x + oc.y * oc.y + oc.z * oc.z - radius * radius;
}

template <typename F, typename S>
[[gnu::always_inline]] constexpr F NearestDiscriminant(F b, S c) {
  return b * b - c;
}

// --- The nearest hit ---------------------------------------------------------

// The roots from b and the discriminant: only the near root is tried when it
// lies beyond the bound, even if it then loses on distance; otherwise the far
// root (a ray from inside).
[[gnu::always_inline]] inline bool NearestSphereRoot(float b, float disc, float& best) {
  const float s = std::sqrt(disc);
  const float nearRoot = b - s;
  const float t = nearRoot > kMinCurvedT ? nearRoot : b + s;
  return t > kMinCurvedT && TakeIfNearer(t, best);
}

[[gnu::always_inline]] inline bool Nearest(const scene::Sphere& sphere, Vec3 o, Vec3 d, float& best,
                                           int&) {
  const Vec3 oc = sphere.position - o;
  const float b = DotDirection(oc, d.x, d.y, d.z);
  const float disc = NearestDiscriminant(b, SphereC(oc, sphere.radius));
  if (!(disc > 0)) return false;  // a grazing ray misses
  return NearestSphereRoot(b, disc, best);
}

// Most of a scene's objects are usually spheres, and most rays miss most of
// them: the part of the nearest-hit test up to the discriminant is worked for
// four spheres at once, lane by lane in the same operations and order as the
// one-sphere test, so every lane's float results are those of the scalar
// expressions. Only the spheres with disc > 0 go on, one by one in index
// order, to the square root and the roots.

// For spheres first .. first + 3 (all present): b = d.oc, disc = b^2 - c.
struct SphereQuad {
  Float4 b, disc;
  int candidates = 0;  // bit j: disc > 0 for sphere first + j
};

[[gnu::always_inline]] inline SphereQuad FourSpheres(const scene::Sphere* s, Vec3 o, Vec3 d) {
#if defined(__SSE__)
  // Each record starts with its centre and radius: four 16-byte loads and a
  // transpose give the four lanes of each.
  static_assert(offsetof(scene::Sphere, position) == 0 &&
                offsetof(scene::Sphere, radius) == 3 * sizeof(float));
  __m128 rows[4];
  for (int j = 0; j < 4; ++j) rows[j] = _mm_loadu_ps(&s[j].position.x);
  _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
  const auto cx = reinterpret_cast<Float4>(rows[0]);
  const auto cy = reinterpret_cast<Float4>(rows[1]);
  const auto cz = reinterpret_cast<Float4>(rows[2]);
  const auto r = reinterpret_cast<Float4>(rows[3]);
#else
  const Float4 cx{s[0].position.x, s[1].position.x, s[2].position.x, s[3].position.x};
  const Float4 cy{s[0].position.y, s[1].position.y, s[2].position.y, s[3].position.y};
  const Float4 cz{s[0].position.z, s[1].position.z, s[2].position.z, s[3].position.z};
  const Float4 r{s[0].radius, s[1].radius, s[2].radius, s[3].radius};
#endif
  const struct { Float4 x, y, z; } oc{cx - o.x, cy - o.y, cz - o.z};
  SphereQuad q;
  q.b = DotDirection(d, oc.x, oc.y, oc.z);
  q.disc = NearestDiscriminant(q.b, SphereC(oc, r));
  q.candidates = LaneBits(q.disc > 0);
  return q;
}

// Every sphere in index order against the best hit so far; the same as
// Nearest on each, four discriminants at a time.
[[gnu::always_inline]] inline void NearestInTable(const std::vector<scene::Sphere>& table,
                                                  std::int16_t count, Vec3 o, Vec3 d, Hit& best) {
  const int n = RecordCount(table, count);
  const auto take = [&best](int i, float t) {
    best.kind = HitKind::kSphere;
    best.index = static_cast<std::int16_t>(i);
    best.face = 0;
    best.distance = t;
  };
  int i = 1;
  for (; i + 3 <= n; i += 4) {
    const SphereQuad q = FourSpheres(&table[i], o, d);
    for (int bits = q.candidates; bits != 0; bits &= bits - 1) {
      const int j = std::countr_zero(static_cast<unsigned>(bits));
      float t = best.distance;
      if (NearestSphereRoot(q.b[j], q.disc[j], t)) take(i + j, t);
    }
  }
  for (; i <= n; ++i) {
    float t = best.distance;
    int face = 0;
    if (Nearest(table[i], o, d, t, face)) take(i, t);
  }
}

// The one-sphere test for the camera rays of a packet, lane by lane.
template <typename L, typename P>
[[gnu::always_inline]] inline void NearestLanes(const scene::Sphere& sphere, int i,
                                                const RayLanes<L, P>& rays, HitLanes<L>& best) {
  using F = typename L::F;
  const auto oc = sphere.position - rays.origin;
  const P c = SphereC(oc, Spread<P>(sphere.radius));
  const F b = DotDirection(oc, rays.dx, rays.dy, rays.dz);
  const F disc = NearestDiscriminant(b, c);
  const typename L::I some = rays.live & (disc > 0);
  if (L::Bits(some) == 0) return;
  const F s = L::Sqrt(L::Select(some, disc, F{}));
  const F nearRoot = b - s;
  const F t = L::Select(nearRoot > kMinCurvedT, nearRoot, b + s);
  best.Take(some & (t > kMinCurvedT) & best.Nearer(t), t, static_cast<int>(HitKind::kSphere), i, 0);
}

// --- Light crossings -----------------------------------------------------------

// Both roots: a sphere wholly between point and light counts twice. False
// when no live segment meets the sphere's surface at all, so no factor has
// changed.
template <typename S>
[[gnu::always_inline]] inline bool Crossings(S& s, const scene::Sphere& sphere) {
  using F = typename S::F;
  using P = decltype(s.point.x);
  const auto oc = sphere.position - s.point;
  const P c = SphereC(oc, Spread<P>(sphere.radius));
  const F b = DotDirection(oc, s.dx, s.dy, s.dz);
  const F disc = Discriminant(s.a, b, c);
  const typename S::I some = s.live & (disc > 0);
  if (S::Lanes::Bits(some) == 0) return false;
  const RootPair<F> t = Roots(s.a, b, S::Lanes::Sqrt(disc));
  Cross4(s, some & IsCrossing4(t.first), sphere.surface.opacity);
  Cross4(s, some & IsCrossing4(t.second), sphere.surface.opacity);
  return true;
}

// --- Bound and surface -----------------------------------------------------------

bounds::Bound BoundOf(const scene::Sphere& s);

// The normal (not renormalised: the hit point lies on the sphere within
// rounding) and the azimuth and elevation of the normal as u and v.
inline void Sample(const TraceInputs& in, const scene::Sphere& sphere, int, Vec3& point, Vec3,
                   SurfaceSample& sample) {
  sample = {};
  sample.normal = {(point.x - sphere.position.x) / sphere.radius,
                   (point.y - sphere.position.y) / sphere.radius,
                   (point.z - sphere.position.z) / sphere.radius};
  // The angles of the normal, only for a texture or a bump map.
  if (NeedsCoordinates(sphere.surface)) {
    const Angles angles = DirectionToAngles(in.tables, sample.normal);
    sample.u = angles.azimuth;
    sample.v = angles.elevation;
  }
  FinishSample(in, sphere.surface, sample.u, sample.v, sample);
}

// The margins by which the light buffer (segments up to d long from the
// light, |C - P| at most toCentre for the bound's centre C) and the camera
// buffer (|C - o| at most toCentre) widen the bound: the
// largest distance beyond it at which the tests can find a crossing or a hit.
// Proved beside them.
double ShadowMargin(const scene::Sphere& sphere, const bounds::Bound& b, Vec3 light, double d,
                    double toCentre);
double CameraMargin(const scene::Sphere& sphere, const bounds::Bound& b, Vec3 origin,
                    double toCentre);

}  // namespace tracer
