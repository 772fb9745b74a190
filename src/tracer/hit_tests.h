// What every kind's two tests share: the bounds on t, the nearest-hit
// bookkeeping, the four shadow segments with their lane masks, and the
// helpers whose float expressions both queries use. Those helpers are
// templates on the lane type: float for the one ray of a nearest-hit test,
// Float4 for the four segments of a shadow test, so each lane works the
// scalar expression bit for bit.
// The few helpers marked always_inline are ones the compiler would otherwise
// leave as calls inside the innermost loops (measured: a quarter slower).
#pragma once

#include <cmath>
#include <type_traits>

#include "tracer/float4.h"
#include "tracer/lanes.h"
#include "tracer/roundings.h"
#include "tracer/vec3.h"
#include "tracer/vec_math.h"

namespace tracer {

// The kinds with a curved surface accept a hit only beyond this distance, so
// a ray leaving a curved surface does not find that surface again; the flat
// kinds accept any t > 0. Light crossings count only between this bound and
// the light itself (t = 1).
constexpr float kMinCurvedT = 0.01f;
constexpr float kMinCrossingT = 0.01f;

// What the drivers do with a kind: whether it casts shadows, and which of
// the buffers may leave it out (those a margin is proven for in its file).
// Each kind's file sets its own.
struct KindRules {
  bool castsShadow = true;
  bool shadowCulled = false;  // by the light buffer
  bool cameraCulled = false;  // by the camera buffer
  // What its test costs against a buffer's lookup, which costs about what
  // a dozen tests of weight 1 do: a buffer whose objects weigh less
  // searches in full.
  int weight = 4;
};
template <typename Record>
inline constexpr KindRules kRules{};

// --- The nearest hit --------------------------------------------------------
//
// Each kind's test gets the best distance so far (0: nothing yet) and, when
// it finds a strictly nearer hit that passes its own lower bound, writes that
// distance and the face and returns true. Within one object later candidates
// are tested against the ones it has already taken.

[[gnu::always_inline]] inline bool Nearer(float t, float best) { return t < best || best == 0; }

[[gnu::always_inline]] inline bool TakeIfNearer(float t, float& best) {
  if (!Nearer(t, best)) return false;
  best = t;
  return true;
}

// --- Light crossings, four lights at a time ---------------------------------
//
// The shadow segments from one point to up to four lights are scanned
// together, one light per lane: each object is read, and what it needs of the
// point alone is worked, once for all of them. Every lane works the same
// scalar expressions in the same order as a scan of that light alone, and
// branches become lane masks: a lane's crossing counts only where each test
// the scalar scan makes on the way to it holds, so lanes whose test fails may
// meet a division by zero or the root of a negative number, whose result is
// never used.

using Mask4 = Int4;  // every bit of a lane set where the lane's test holds

// Segments in the lanes of L: from one point (P float, the point's
// components the same for every lane) or from a point a lane (P the lanes'
// vector), each towards its light. The kinds' shadow tests are templates on
// it, and what depends on the point alone takes P's type, so each lane works
// the one segment's expressions either way.
template <typename L, typename P = float>
struct ShadowLanes {
  using Lanes = L;
  using F = typename L::F;
  using I = typename L::I;
  using Point = std::conditional_t<std::is_same_v<P, float>, Vec3, Point3<P>>;
  Point point;
  F dx{}, dy{}, dz{};  // not normalised: t = 0 is the point, t = 1 the light
  F a{};               // d.d
  F factor{};
  // Set for a segment whose factor was not 0 before the current object (see
  // EndObject); never set for the lanes beyond the segments.
  I live{};
};
// From one point to up to four lights.
using ShadowSegments = ShadowLanes<Lanes4>;

// A crossing at t counts only strictly between the bound and the light.
template <typename F>
[[gnu::always_inline]] inline auto IsCrossing4(F t) {
  return (t > kMinCrossingT) & (t < 1);
}

// Each lane in counts: factor = factor * (1 - opacity), as one crossing does.
// Crossings multiply unclamped.
template <typename S>
[[gnu::always_inline]] inline void Cross4(S& s, typename S::I counts, float opacity) {
  s.factor = S::Lanes::Select(counts, s.factor * (1 - opacity), s.factor);
}

// Once an object has made a light's factor 0 its scan ends: later crossings
// could only keep it a zero (or make it NaN, for an infinite opacity), and
// the shading uses the factor only where it is above 0. False once no light
// is left.
template <typename S>
[[gnu::always_inline]] inline bool EndObject(S& s) {
  s.live = s.live & (s.factor != 0);
  return S::Lanes::Bits(s.live) != 0;
}

// Lanes where num / den may lie strictly between 0 and 1: num and den of one
// sign and |num| < |den|. Elsewhere the quotient is no crossing: of the other
// sign or 0 it is not above 0; with |num| >= |den| it is at least 1, as
// rounding keeps |num| / |den| >= 1 at 1 or above; and a NaN or infinite
// part gives NaN or an infinite quotient. So the division is made only where
// a lane can use it. One numerator for all the lanes, or one a lane.
template <typename F>
[[gnu::always_inline]] inline auto MayBeBetween0And1(float num, F den) {
  if (num > 0) return den > num;
  if (num < 0) return den < num;
  return decltype(den > num){};
}
template <typename F>
[[gnu::always_inline]] inline auto MayBeBetween0And1(F num, F den) {
  return ((num > 0) & (den > num)) | ((num < 0) & (den < num));
}

// --- Expressions both queries share -------------------------------------------
//
// Templates on their number types: the floats of the object and the origin
// (a Vec3 V, a float S) and the lanes of the direction (F). The margins'
// proofs count the roundings of these expressions; the static checks beside
// them run the same code on Roundings (roundings.h).

[[gnu::always_inline]] inline float SqrtOf(float v) { return std::sqrt(v); }
[[gnu::always_inline]] inline Float4 SqrtOf(Float4 v) { return Sqrt4(v); }

// n . direction, for the direction (dx, dy, dz).
template <typename V, typename F>
[[gnu::always_inline]] constexpr F DotDirection(V n, F dx, F dy, F dz) {
  return n.x * dx + n.y * dy + n.z * dz;
}

// d . d, for the direction (dx, dy, dz).
template <typename F>
[[gnu::always_inline]] constexpr F DirectionSquared(F dx, F dy, F dz) {
  return dx * dx + dy * dy + dz * dz;
}

// t of the crossing with the plane n.X = d from origin, for a direction that
// meets the normal with n.direction = denom.
template <typename O, typename F>
[[gnu::always_inline]] inline F PlaneCrossing(Vec3 normal, float d, const O& origin, F denom) {
  return (d - DotVec3(normal, origin)) / denom;
}

// min <= v < max for corners given in either order.
template <typename F>
[[gnu::always_inline]] inline auto InHalfOpenRange(F v, float c1, float c2) {
  return (v < c1) != (v < c2);
}

// The discriminant b^2 - a c of a t^2 - 2 b t + c = 0.
template <typename F, typename C>
[[gnu::always_inline]] constexpr F Discriminant(F a, F b, C c) {
  return b * b - a * c;
}

// The two roots (b + s) / a and (b - s) / a of a t^2 - 2 b t + c = 0, with s
// the square root of its discriminant.
template <typename F>
struct RootPair {
  F first, second;
};
template <typename F>
[[gnu::always_inline]] constexpr RootPair<F> Roots(F a, F b, F s) {
  return {(b + s) / a, (b - s) / a};
}

// An upright object (about a vertical axis through its base disc): the side
// as qa t^2 - 2 qb t + qc = 0 (qc the same for every direction) and its
// discriminant qb^2 - qa qc.
template <typename F, typename S = float>
struct SideQuadratic {
  F qa, qb;
  S qc;
  F disc;
};

// An upright object: t of the crossing with the plane of a disc at the
// height h above the origin (oc.y for the base, fl(oc.y + H) for the top,
// with oc the vector from the origin to the base's centre). What the
// buffers' margins take of it (u = 2^-24, X = o + t^ d in real arithmetic, C
// the base's centre): X.y lies within 3.0001u (|C.y - o.y| + |H|) of the
// disc's plane.
template <typename S, typename F>
[[gnu::always_inline]] constexpr F DiscCrossing(S h, F dy) {
  return h / dy;
}
// The quotient of h, fl(C.y - o.y) or fl(fl(C.y - o.y) + H), by dy.
static_assert(DiscCrossing(Counted(2), Counted(0)).n <= 3);

// An upright object: the squared distance from the axis of the point at t
// on the plane of a disc, with oc the vector from the origin to the disc's
// centre. A disc that accepts its square root against r puts X within
// |r| (1 + 3.002u) + u (|C - o| + |t^ d|) of the axis, one that accepts it
// against fl(r r) within |r| (1 + 2u) + 1.5u (|C - o| + |t^ d|).
template <typename V, typename F>
[[gnu::always_inline]] constexpr F DiscDistanceSquared(V oc, F dx, F dz, F t) {
  const F ex = oc.x - t * dx;
  const F ez = oc.z - t * dz;
  return ex * ex + ez * ez;
}
// ex = fl(oc.x - fl(t^ dx)), then fl(fl(ex ex) + fl(ez ez)), from oc and t^.
static_assert(DiscDistanceSquared(Counted3(0), Counted(0), Counted(0), Counted(0)).n <= 6);

// An upright object: the height y = t * dy of a point on the side, from the
// bottom (included) to the top (excluded), both measured from the origin.
// With bottom = fl(C.y - o.y) and top = fl(bottom + H), a point it passes has
// X.y within 3.001u (|C.y - o.y| + |H|) of C.y .. C.y + H.
template <typename F>
[[gnu::always_inline]] constexpr F HeightAlong(F t, F dy) {
  return t * dy;
}
static_assert(HeightAlong(Counted(0), Counted(0)).n <= 1);  // fl(t^ dy), from t^
template <typename F, typename H>
[[gnu::always_inline]] inline auto WithinHeight(F t, F dy, H bottom, H top) {
  const F y = HeightAlong(t, dy);
  return (y < bottom) != (y < top);
}

}  // namespace tracer
