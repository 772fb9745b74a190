// The box: its rules for the drivers, its nearest-hit and shadow tests, its bound,
// its surface and its margins for the light and camera buffers.
#pragma once

#include <type_traits>

#include "scene/scene.h"
#include "tracer/bounds.h"
#include "tracer/hit_tests.h"
#include "tracer/lanes.h"
#include "tracer/surface.h"

namespace tracer {

template <>
inline constexpr KindRules kRules<scene::Box>{
    .castsShadow = true, .shadowCulled = true, .cameraCulled = true};

// The three face pairs of a box: axis x, y, z in turn (HitFace 1-2, 3-4,
// 5-6, the planes of p1 and p2 on that axis), each given the origin's
// coordinate, the direction's component and the corners on that axis, then
// the same of the two other axes.
template <typename O, typename F, typename Axis>
[[gnu::always_inline]] inline void BoxAxes(const scene::Box& box, const O& o, F dx, F dy, F dz,
                                           Axis axis) {
  const Vec3 p1 = box.p1, p2 = box.p2;
  axis(o.x, dx, p1.x, p2.x, o.y, dy, p1.y, p2.y, o.z, dz, p1.z, p2.z, 1);
  axis(o.y, dy, p1.y, p2.y, o.z, dz, p1.z, p2.z, o.x, dx, p1.x, p2.x, 3);
  axis(o.z, dz, p1.z, p2.z, o.x, dx, p1.x, p2.x, o.y, dy, p1.y, p2.y, 5);
}

// t of the crossing with the face plane at the corner coordinate k, for the
// origin's coordinate oa and the direction's da on that axis. Both queries
// take it for each face plane the direction is not parallel to, and the same
// on-face test.
template <typename S, typename F>
[[gnu::always_inline]] constexpr F FaceCrossing(S k, S oa, F da) {
  return (k - oa) / da;
}

// The coordinate ob + t db on another axis of the point at t.
template <typename S, typename F>
[[gnu::always_inline]] constexpr F FaceCoordinate(S ob, F t, F db) {
  return ob + t * db;
}

// Whether the crossing at t with a face plane lies on the face: the other two
// coordinates of origin + t * direction (axes b and c) within the half-open
// ranges of the corners.
template <typename F, typename O>
[[gnu::always_inline]] inline auto OnBoxFace(F t, O ob, F db, float b1, float b2, O oc, F dc,
                                             float c1, float c2) {
  if constexpr (std::is_same_v<F, float>) {
    return InHalfOpenRange(FaceCoordinate(ob, t, db), b1, b2) &&
           InHalfOpenRange(FaceCoordinate(oc, t, dc), c1, c2);
  } else {
    return InHalfOpenRange(FaceCoordinate(ob, t, db), b1, b2) &
           InHalfOpenRange(FaceCoordinate(oc, t, dc), c1, c2);
  }
}

// The faces in order, each against the best so far: the distance test runs
// first and spares the range test.
[[gnu::always_inline]] inline bool Nearest(const scene::Box& box, Vec3 o, Vec3 d, float& best,
                                           int& face) {
  bool found = false;
  BoxAxes(box, o, d.x, d.y, d.z,
          [&](float oa, float dA, float a1, float a2, float ob, float db, float b1, float b2,
              float oc, float dc, float c1, float c2, int firstFace) {
            if (dA == 0) return;
            const float corners[2] = {a1, a2};
            for (int corner = 0; corner < 2; ++corner) {
              const float t = FaceCrossing(corners[corner], oa, dA);
              if (t > 0 && Nearer(t, best) && OnBoxFace(t, ob, db, b1, b2, oc, dc, c1, c2)) {
                best = t;
                face = firstFace + corner;
                found = true;
              }
            }
          });
  return found;
}

// The same for the camera rays of a packet, lane by lane.
template <typename L, typename P>
[[gnu::always_inline]] inline void NearestLanes(const scene::Box& box, int i,
                                                const RayLanes<L, P>& rays, HitLanes<L>& best) {
  using F = typename L::F;
  BoxAxes(box, rays.origin, rays.dx, rays.dy, rays.dz,
          [&](P oa, F dA, float a1, float a2, P ob, F db, float b1, float b2, P oc, F dc, float c1,
              float c2, int firstFace) {
            const typename L::I across = rays.live & (dA != 0);
            if (L::Bits(across) == 0) return;
            const float corners[2] = {a1, a2};
            for (int corner = 0; corner < 2; ++corner) {
              const F t = FaceCrossing(Spread<P>(corners[corner]), oa, dA);
              best.Take(
                  across & (t > 0) & best.Nearer(t) & OnBoxFace(t, ob, db, b1, b2, oc, dc, c1, c2),
                  t, static_cast<int>(HitKind::kBox), i, firstFace + corner);
            }
          });
}

// Every face crossed counts, so a box between point and light counts twice.
// A lane divides only where its quotient may be a crossing.
template <typename S>
inline bool Crossings(S& s, const scene::Box& box) {
  using F = typename S::F;
  using P = decltype(s.point.x);
  const float opacity = box.surface.opacity;
  BoxAxes(box, s.point, s.dx, s.dy, s.dz,
          [&](P oa, F dA, float a1, float a2, P ob, F db, float b1, float b2, P oc, F dc, float c1,
              float c2, int) {
            const typename S::I across = s.live & (dA != 0);
            if (S::Lanes::Bits(across) == 0) return;
            for (const float corner : {a1, a2}) {
              const typename S::I ahead = across & MayBeBetween0And1(corner - oa, dA);
              if (S::Lanes::Bits(ahead) == 0) continue;
              const F t = FaceCrossing(Spread<P>(corner), oa, dA);
              Cross4(s, ahead & IsCrossing4(t) & OnBoxFace(t, ob, db, b1, b2, oc, dc, c1, c2),
                     opacity);
            }
          });
  return true;
}

bounds::Bound BoundOf(const scene::Box& box);

// A box face's texture runs 0..252 across it, so a 64-texel image repeats
// almost four times; the bump map is read at a quarter of that and so covers
// the face once.
constexpr float kBoxTextureSpan = 252;
constexpr float kBoxBumpScale = 4;

inline float Sign(float x) { return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f); }

// Faces 1-2, 3-4, 5-6 lie on the x, y, z planes of p1 (odd) and p2 (even).
// In/out: the hit point is set exactly onto the face plane: lights,
// transparency and the next mirrored pass start from there, and the strict
// t > 0 of the box test keeps a mirrored ray from finding the same face
// again.
inline void Sample(const TraceInputs& in, const scene::Box& box, int face, Vec3& point,
                   Vec3 direction, SurfaceSample& sample) {
  sample = {};
  const bool atP2 = face % 2 == 0;
  // A face is only hit where both of its other axes have an extent (the
  // half-open ranges of a flat axis hold nothing), so c2 - c1 is never 0
  // here: a flat box is seen through its two large faces alone.
  const auto across = [](float p, float c1, float c2) {
    return (p - c1) / (c2 - c1) * kBoxTextureSpan;
  };
  // The normal points back against the ray, also for a ray from inside.
  switch ((face - 1) / 2) {
    case 0:
      sample.normal = {-Sign(direction.x), 0, 0};
      point.x = atP2 ? box.p2.x : box.p1.x;
      if (NeedsCoordinates(box.surface)) {
        sample.u = across(point.y, box.p1.y, box.p2.y);
        sample.v = across(point.z, box.p1.z, box.p2.z);
      }
      break;
    case 1:
      sample.normal = {0, -Sign(direction.y), 0};
      point.y = atP2 ? box.p2.y : box.p1.y;
      if (NeedsCoordinates(box.surface)) {
        sample.u = across(point.x, box.p1.x, box.p2.x);
        sample.v = across(point.z, box.p1.z, box.p2.z);
      }
      break;
    default:
      sample.normal = {0, 0, -Sign(direction.z)};
      point.z = atP2 ? box.p2.z : box.p1.z;
      if (NeedsCoordinates(box.surface)) {
        sample.u = across(point.x, box.p1.x, box.p2.x);
        sample.v = across(point.y, box.p1.y, box.p2.y);
      }
      break;
  }
  FinishSample(in, box.surface, sample.u / kBoxBumpScale, sample.v / kBoxBumpScale, sample);
}

// The margins by which the light buffer (segments up to d long from the
// light, |C - P| at most toCentre for the bound's centre C) and the camera
// buffer (|C - o| at most toCentre) widen the bound: the
// largest distance beyond it at which the tests can find a crossing or a hit.
// Proved beside them.
double ShadowMargin(const scene::Box& box, const bounds::Bound& b, Vec3 light, double d,
                    double toCentre);
double CameraMargin(const scene::Box& box, const bounds::Bound& b, Vec3 origin, double toCentre);

}  // namespace tracer
