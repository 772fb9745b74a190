// NearestHit and LightTransmission: brute-force scans over every object
// table in single precision. Both only read the scene. Each kind has a small
// test per query, the maths both queries need are shared, and two short
// drivers visit the kinds in their order. Every float expression is as the
// scans have always had it, so every picture stays the same bit for bit.
// The few helpers marked always_inline are ones the compiler would otherwise
// leave as calls inside the innermost loops (measured: a quarter slower).
#include "tracer/intersect.h"

#include <bit>
#include <cmath>
#include <cstddef>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "tracer/object_tables.h"
#include "tracer/vec_math.h"

namespace tracer {
namespace {

// Spheres, cylinders and cones accept a hit only beyond this distance, so a
// ray leaving a curved surface does not find that surface again; planes,
// triangles and boxes accept any t > 0. Light crossings count only between
// this bound and the light itself (t = 1).
constexpr float kMinCurvedT = 0.01f;
constexpr float kMinCrossingT = 0.01f;

// A crossing of the segment from a point (t = 0) to a light (t = 1) counts
// only strictly between the bound and the light.
bool IsCrossing(float t) { return t > kMinCrossingT && t < 1; }

bool Nearer(float t, float best) { return t < best || best == 0; }

// min <= v < max for corners given in either order.
bool InHalfOpenRange(float v, float c1, float c2) { return (v < c1) != (v < c2); }

// Whether the crossing at t with a face plane of a box lies on the face: the
// other two coordinates of origin + t * direction (axes b and c) within the
// half-open ranges of the corners.
bool OnBoxFace(float t, float ob, float db, float b1, float b2, float oc, float dc, float c1,
               float c2) {
  return InHalfOpenRange(ob + t * db, b1, b2) && InHalfOpenRange(oc + t * dc, c1, c2);
}

bool InsideTriangleBoundary(float alpha, float beta) {
  return alpha >= 0 && beta >= 0 && alpha + beta < 1;
}

float Component(Vec3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// The fallback inside test for the triangles the x-y solve cannot decide: the
// same equation q = alpha * e1 + beta * e2 solved by Cramer's rule in the
// projection that drops the axis along which the normal is largest. That
// projection keeps the triangle's area as large as it can be, so it is only
// singular for a triangle without area, which holds no point.
bool InsideByProjection(Vec3 normal, Vec3 e1, Vec3 e2, Vec3 q) {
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
bool InsideTriangle(const scene::Triangle& triangle, Vec3 hitPoint) {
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

// A cone of height 0 (or so flat that radius / height overflows) has no side
// to solve for: it is its base disc alone. Testing the slope rather than the
// height also covers radius = height = 0, whose slope is NaN.
bool ConeHasSide(float slope) { return std::isfinite(slope); }

// Four floats worked lane by lane: each lane's result is that of the same
// scalar expression, so a test can do four of its steps at once.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

// Bit j set for every lane j of a comparison's result that is true.
[[gnu::always_inline]] inline int LaneBits(Int4 lanes) {
#if defined(__SSE__)
  return _mm_movemask_ps(reinterpret_cast<__m128>(lanes));  // the four signs at once
#else
  int bits = 0;
  for (int j = 0; j < 4; ++j) bits |= (lanes[j] != 0) << j;
  return bits;
#endif
}

// --- Maths both queries share ---------------------------------------------

// t of the crossing with the plane n.X = d, for a ray whose direction meets
// the normal with n.direction = denom.
float PlaneCrossing(Vec3 normal, float d, Vec3 origin, float denom) {
  return (d - DotVec3(normal, origin)) / denom;
}

// The six faces of a box, axis x, y, z and corner p1, p2 in turn: for each
// face whose axis the direction is not parallel to, t of its plane goes to
// want(t); a wanted t whose point lies on the face (the other two coordinates
// in the half-open ranges between the corners) goes to take(t, HitFace).
// want runs first, so a distance test spares the range test.
template <typename Want, typename Take>
void BoxFaces(const scene::Box& box, Vec3 o, Vec3 d, Want want, Take take) {
  const Vec3 p1 = box.p1, p2 = box.p2;
  // One axis: o, d and the corners on it, then the other two axes.
  const auto axis = [&](float oa, float dA, float a1, float a2, float ob, float db, float b1,
                        float b2, float oc, float dc, float c1, float c2, int firstFace) {
    if (dA == 0) return;
    const float corners[2] = {a1, a2};
    for (int corner = 0; corner < 2; ++corner) {
      const float t = (corners[corner] - oa) / dA;
      if (want(t) && OnBoxFace(t, ob, db, b1, b2, oc, dc, c1, c2)) take(t, firstFace + corner);
    }
  };
  axis(o.x, d.x, p1.x, p2.x, o.y, d.y, p1.y, p2.y, o.z, d.z, p1.z, p2.z, 1);
  axis(o.y, d.y, p1.y, p2.y, o.z, d.z, p1.z, p2.z, o.x, d.x, p1.x, p2.x, 3);
  axis(o.z, d.z, p1.z, p2.z, o.x, d.x, p1.x, p2.x, o.y, d.y, p1.y, p2.y, 5);
}

// The squared distance from the axis of the point at t on the plane of a
// disc, with oc the vector from the ray origin to the disc's axis.
float DiscDistanceSquared(Vec3 oc, Vec3 d, float t) {
  const float ex = oc.x - t * d.x;
  const float ez = oc.z - t * d.z;
  return ex * ex + ez * ez;
}

// The height y = t * dy of a point on the side, from the bottom (included) to
// the top (excluded), both measured from the ray origin.
bool WithinHeight(float t, float dy, float bottom, float top) {
  const float y = t * dy;
  return (y < bottom) != (y < top);
}

// The two roots t1 = (b + s) / a and t2 = (b - s) / a of a cylinder's side,
// with oc the vector from the ray origin to the bottom centre; false when the
// ray misses the infinite side or only touches it (disc <= 0).
[[gnu::always_inline]] inline bool CylinderSideRoots(Vec3 oc, Vec3 d, float radius, float& t1,
                                                     float& t2) {
  const float a = d.x * d.x + d.z * d.z;
  const float b = d.x * oc.x + d.z * oc.z;
  const float c = oc.x * oc.x + oc.z * oc.z - radius * radius;
  const float disc = b * b - a * c;
  if (!(disc > 0)) return false;
  const float s = std::sqrt(disc);
  t1 = (b + s) / a;
  t2 = (b - s) / a;
  return true;
}

// The roots of the side of the double cone of slope k = radius / height, in
// the order (B + s) / A, (B - s) / A; how many there are (0, 1 or 2).
[[gnu::always_inline]] inline int ConeSideRoots(Vec3 oc, Vec3 d, float k, float radius,
                                                float (&roots)[2]) {
  const float v = k * oc.y + radius;  // radius at the height of the origin
  const float qa = d.x * d.x + d.z * d.z - k * k * (d.y * d.y);
  const float qb = d.x * oc.x + d.z * oc.z - k * v * d.y;
  const float qc = oc.x * oc.x + oc.z * oc.z - v * v;
  const float disc = qb * qb - qa * qc;
  if (!(disc > 0)) return 0;
  if (qa == 0) {
    // A ray parallel to the slope meets the double cone once:
    // qa t^2 - 2 qb t + qc = 0 loses its square term (disc > 0 means qb != 0).
    roots[0] = qc / (qb + qb);
    return 1;
  }
  const float s = std::sqrt(disc);
  roots[0] = (qb + s) / qa;
  roots[1] = (qb - s) / qa;
  return 2;
}

// --- Spheres four at a time ------------------------------------------------
//
// Most of a scene's objects are usually spheres, and most rays miss most of
// them: the part of the sphere tests up to the discriminant is worked for
// four spheres at once, lane by lane in the same operations and order as
// the one-sphere tests, so every lane's float results are those of the
// scalar expressions. Only the spheres with disc > 0 go on, one by one in
// index order, to the square root and the roots.


// For spheres first .. first + 3 (all present): oc = centre - o, b = oc.d
// (in the order the one-sphere test has it), c = oc.oc - r^2, and
// disc = b^2 - a c.
struct SphereQuad {
  Float4 b, disc;
  int candidates = 0;  // bit j: disc > 0 for sphere first + j
};

// kNearestForm: b = d.oc and disc = b^2 - c, as the nearest-hit test has
// them; otherwise b = oc.d and disc = b^2 - a c, as the light test has them.
template <bool kNearestForm>
[[gnu::always_inline]] inline SphereQuad FourSpheres(const scene::Sphere* s, Vec3 o, Vec3 d,
                                                     float a) {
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
  const Float4 ocx = cx - o.x, ocy = cy - o.y, ocz = cz - o.z;
  SphereQuad q;
  if constexpr (kNearestForm) {
    q.b = d.x * ocx + d.y * ocy + d.z * ocz;
  } else {
    q.b = ocx * d.x + ocy * d.y + ocz * d.z;
  }
  const Float4 c = (ocx * ocx + ocy * ocy + ocz * ocz) - r * r;
  if constexpr (kNearestForm) {
    q.disc = q.b * q.b - c;
  } else {
    q.disc = q.b * q.b - a * c;
  }
  q.candidates = LaneBits(q.disc > 0);
  return q;
}

// --- The nearest hit, one kind at a time ----------------------------------
//
// Each test gets the best distance so far (0: nothing yet) and, when it finds
// a strictly nearer hit that passes its own lower bound, writes that distance
// and the face and returns true. Within one object later candidates are
// tested against the ones it has already taken.

bool TakeIfNearer(float t, float& best) {
  if (!Nearer(t, best)) return false;
  best = t;
  return true;
}

// Only the near root is tried when it lies beyond the bound, even if it then
// loses on distance; otherwise the far root (a ray from inside).
bool SphereNearest(const scene::Sphere& sphere, Vec3 o, Vec3 d, float& best, int&) {
  const Vec3 oc = sphere.position - o;
  const float b = DotVec3(d, oc);
  const float c = DotVec3(oc, oc) - sphere.radius * sphere.radius;
  const float disc = b * b - c;
  if (!(disc > 0)) return false;  // a grazing ray misses
  const float s = std::sqrt(disc);
  const float nearRoot = b - s;
  const float t = nearRoot > kMinCurvedT ? nearRoot : b + s;
  return t > kMinCurvedT && TakeIfNearer(t, best);
}

// The spheres' roots from their discriminant, as SphereNearest has them.
[[gnu::always_inline]] inline bool SphereRootNearest(float b, float disc, float& best) {
  const float s = std::sqrt(disc);
  const float nearRoot = b - s;
  const float t = nearRoot > kMinCurvedT ? nearRoot : b + s;
  return t > kMinCurvedT && TakeIfNearer(t, best);
}

// Every sphere in index order against the best hit so far; the same as
// SphereNearest on each, four discriminants at a time.
void NearestSpheres(const std::vector<scene::Sphere>& table, std::int16_t count, Vec3 o, Vec3 d,
                    Hit& best) {
  const int n = RecordCount(table, count);
  const auto take = [&best](int i, float t) {
    best.kind = HitKind::kSphere;
    best.index = static_cast<std::int16_t>(i);
    best.face = 0;
    best.distance = t;
  };
  int i = 1;
  for (; i + 3 <= n; i += 4) {
    const SphereQuad q = FourSpheres<true>(&table[i], o, d, 1);
    for (int bits = q.candidates; bits != 0; bits &= bits - 1) {
      const int j = std::countr_zero(static_cast<unsigned>(bits));
      float t = best.distance;
      if (SphereRootNearest(q.b[j], q.disc[j], t)) take(i + j, t);
    }
  }
  for (; i <= n; ++i) {
    float t = best.distance;
    int face = 0;
    if (SphereNearest(table[i], o, d, t, face)) take(i, t);
  }
}

// Seen only from the side the normal points to.
bool PlaneNearest(const scene::Plane& plane, Vec3 o, Vec3 d, float& best, int&) {
  const float denom = DotVec3(d, plane.normal);
  if (!(denom < 0)) return false;
  const float t = PlaneCrossing(plane.normal, static_cast<float>(plane.d), o, denom);
  return t > 0 && TakeIfNearer(t, best);
}

// One-sided like a plane; the inside test runs only for a nearer candidate.
bool TriangleNearest(const scene::Triangle& triangle, Vec3 o, Vec3 d, float& best, int&) {
  const float denom = DotVec3(d, triangle.normal);
  if (!(denom < 0)) return false;
  const float t = PlaneCrossing(triangle.normal, triangle.d, o, denom);
  return t > 0 && Nearer(t, best) && InsideTriangle(triangle, o + t * d) && TakeIfNearer(t, best);
}

bool BoxNearest(const scene::Box& box, Vec3 o, Vec3 d, float& best, int& face) {
  bool found = false;
  BoxFaces(
      box, o, d, [&](float t) { return t > 0 && Nearer(t, best); },
      [&](float t, int f) {
        best = t;
        face = f;
        found = true;
      });
  return found;
}

// Bottom disc, top disc (rims included), then one root of the side: the near
// one when it lies ahead, else the far one. When the examined root fails, the
// other is not tried.
bool CylinderNearest(const scene::Cylinder& cylinder, Vec3 o, Vec3 d, float& best, int& face) {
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
    const float capT[2] = {oc.y / d.y, top / d.y};
    for (int cap = 0; cap < 2; ++cap) {
      const float t = capT[cap];
      if (!(t > kMinCurvedT && Nearer(t, best))) continue;
      if (DiscDistanceSquared(oc, d, t) <= r2) take(t, cap + 1);
    }
  }
  float t1 = 0, t2 = 0;
  if (!CylinderSideRoots(oc, d, cylinder.radius, t1, t2)) return found;
  const float t = t2 > 0 ? t2 : t1;
  if (t > kMinCurvedT && Nearer(t, best) && WithinHeight(t, d.y, oc.y, top)) take(t, 3);
  return found;
}

// The base disc, then both roots of the side, each against the best so far;
// the height test keeps the part of the double cone between base and apex.
bool ConeNearest(const scene::Cone& cone, Vec3 o, Vec3 d, float& best, int& face) {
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
    const float t = oc.y / d.y;
    if (t > kMinCurvedT && Nearer(t, best) &&
        std::sqrt(DiscDistanceSquared(oc, d, t)) <= cone.radius) {
      take(t, 1);
    }
  }
  if (!ConeHasSide(k)) return found;
  float roots[2];
  const int count = ConeSideRoots(oc, d, k, cone.radius, roots);
  for (int r = 0; r < count; ++r) {
    const float t = roots[r];
    if (t > kMinCurvedT && Nearer(t, best) && WithinHeight(t, d.y, oc.y, top)) take(t, 2);
  }
  return found;
}

// Every object of one table in index order against the best hit so far.
template <typename Record, typename Test>
void NearestOfKind(const std::vector<Record>& table, std::int16_t count, HitKind kind, Vec3 o,
                   Vec3 d, Hit& best, Test test) {
  const int n = RecordCount(table, count);
  for (int i = 1; i <= n; ++i) {
    float t = best.distance;
    int face = 0;
    if (test(table[i], o, d, t, face)) {
      best.kind = kind;
      best.index = static_cast<std::int16_t>(i);
      best.face = static_cast<std::int16_t>(face);
      best.distance = t;
    }
  }
}

// --- Light crossings, one kind at a time -----------------------------------
//
// Each gives every t at which the segment from the point (t = 0) to the light
// (t = 1) may cross the object's surface to cross(t), which counts it when it
// lies strictly between the bound and the light.

// Both roots: a sphere wholly between point and light counts twice.
template <typename Cross>
void SphereCrossings(const scene::Sphere& sphere, Vec3 p, Vec3 d, float a, Cross cross) {
  const Vec3 oc = sphere.position - p;
  const float b = DotVec3(oc, d);
  const float c = DotVec3(oc, oc) - sphere.radius * sphere.radius;
  const float disc = b * b - a * c;
  if (!(disc > 0)) return;
  const float s = std::sqrt(disc);
  cross((b + s) / a);
  cross((b - s) / a);
}

// Every sphere in index order, as CrossingsOfKind with SphereCrossings, four
// discriminants at a time; false once the factor is 0 (see CrossingsOfKind).
// The factor changes only at a sphere with disc > 0, so it is looked at there.
bool CrossingSpheres(const std::vector<scene::Sphere>& table, std::int16_t count, Vec3 p, Vec3 d,
                     float a, float& factor) {
  const int n = RecordCount(table, count);
  const auto cross = [&factor](float t, float opacity) {
    if (IsCrossing(t)) factor = factor * (1 - opacity);
  };
  int i = 1;
  for (; i + 3 <= n; i += 4) {
    if (factor == 0) return false;
    const SphereQuad q = FourSpheres<false>(&table[i], p, d, a);
    for (int bits = q.candidates; bits != 0; bits &= bits - 1) {
      const int j = std::countr_zero(static_cast<unsigned>(bits));
      if (factor == 0) return false;
      const float opacity = table[i + j].surface.opacity;
      const float s = std::sqrt(q.disc[j]);
      cross((q.b[j] + s) / a, opacity);
      cross((q.b[j] - s) / a, opacity);
    }
  }
  for (; i <= n; ++i) {
    if (factor == 0) return false;
    const float opacity = table[i].surface.opacity;
    SphereCrossings(table[i], p, d, a, [&](float t) { cross(t, opacity); });
  }
  return true;
}

// Both sides of a plane block light.
template <typename Cross>
void PlaneCrossings(const scene::Plane& plane, Vec3 p, Vec3 d, Cross cross) {
  const float denom = DotVec3(plane.normal, d);
  if (denom == 0) return;
  cross(PlaneCrossing(plane.normal, static_cast<float>(plane.d), p, denom));
}

// Every face crossed counts, so a box between point and light counts twice.
template <typename Cross>
void BoxCrossings(const scene::Box& box, Vec3 p, Vec3 d, Cross cross) {
  BoxFaces(
      box, p, d, [](float t) { return IsCrossing(t); }, [&](float t, int) { cross(t); });
}

// Both discs (radial distance by its square root here) and both roots of the
// side, each with the height test.
template <typename Cross>
void CylinderCrossings(const scene::Cylinder& cylinder, Vec3 p, Vec3 d, Cross cross) {
  const Vec3 oc = cylinder.position - p;
  const float top = oc.y + cylinder.height;
  if (d.y != 0) {
    for (const float t : {oc.y / d.y, top / d.y}) {
      if (!IsCrossing(t)) continue;
      if (std::sqrt(DiscDistanceSquared(oc, d, t)) <= cylinder.radius) cross(t);
    }
  }
  float t1 = 0, t2 = 0;
  if (!CylinderSideRoots(oc, d, cylinder.radius, t1, t2)) return;
  for (const float t : {t1, t2}) {
    if (WithinHeight(t, d.y, oc.y, top)) cross(t);
  }
}

// The base disc (squared radial distance here) and the roots of the side as
// in the nearest-hit search, each with the same height test.
template <typename Cross>
void ConeCrossings(const scene::Cone& cone, Vec3 p, Vec3 d, Cross cross) {
  const Vec3 oc = cone.position - p;
  const float k = cone.radius / cone.height;
  const float top = oc.y + cone.height;
  if (d.y != 0) {
    const float t = oc.y / d.y;
    if (IsCrossing(t) && DiscDistanceSquared(oc, d, t) <= cone.radius * cone.radius) cross(t);
  }
  if (!ConeHasSide(k)) return;
  float roots[2];
  const int count = ConeSideRoots(oc, d, k, cone.radius, roots);
  for (int r = 0; r < count; ++r) {
    if (WithinHeight(roots[r], d.y, oc.y, top)) cross(roots[r]);
  }
}

// Every object of one table in index order; false once the factor is 0. Each
// crossing multiplies the factor by 1 - opacity, unclamped. Once it is 0,
// later crossings can only keep it a zero (or make it NaN, for an infinite
// opacity), and the shading uses the factor only where it is above 0, so the
// scan stops there: a point in full shadow costs less.
template <typename Record, typename Crossings>
bool CrossingsOfKind(const std::vector<Record>& table, std::int16_t count, float& factor,
                     Crossings crossings) {
  const int n = RecordCount(table, count);
  for (int i = 1; i <= n; ++i) {
    if (factor == 0) return false;
    const float opacity = table[i].surface.opacity;
    crossings(table[i], [&factor, opacity](float t) {
      if (IsCrossing(t)) factor = factor * (1 - opacity);
    });
  }
  return true;
}

}  // namespace

// The kinds in the order sphere, plane, triangle, box, cylinder, cone, each
// table by index. A candidate replaces the best only when strictly nearer, so
// on an equal distance the earlier kind, and within a kind the lower index,
// wins.
Hit NearestHit(const scene::Scene& scene, Vec3 origin, Vec3 direction) {
  const scene::ObjectCounts& n = scene.counts;
  Hit best;
  NearestSpheres(scene.spheres, n.sphereCount, origin, direction, best);
  NearestOfKind(scene.planes, n.planeCount, HitKind::kPlane, origin, direction, best, PlaneNearest);
  NearestOfKind(scene.triangles, n.triangleCount, HitKind::kTriangle, origin, direction, best,
                TriangleNearest);
  NearestOfKind(scene.boxes, n.boxCount, HitKind::kBox, origin, direction, best, BoxNearest);
  NearestOfKind(scene.cylinders, n.cylinderCount, HitKind::kCylinder, origin, direction, best,
                CylinderNearest);
  NearestOfKind(scene.cones, n.coneCount, HitKind::kCone, origin, direction, best, ConeNearest);
  return best;
}

// The kinds in the order sphere, plane, box, cylinder, cone; triangles cast no
// shadow.
float LightTransmission(const scene::Scene& scene, Vec3 point, Vec3 lightPosition) {
  const scene::ObjectCounts& n = scene.counts;
  // Not normalised: t = 0 is the point, t = 1 the light.
  const Vec3 d = lightPosition - point;
  const float a = DotVec3(d, d);
  float factor = 1;
  const auto plane = [&](const scene::Plane& s, auto cross) { PlaneCrossings(s, point, d, cross); };
  const auto box = [&](const scene::Box& s, auto cross) { BoxCrossings(s, point, d, cross); };
  const auto cylinder = [&](const scene::Cylinder& s, auto cross) {
    CylinderCrossings(s, point, d, cross);
  };
  const auto cone = [&](const scene::Cone& s, auto cross) { ConeCrossings(s, point, d, cross); };
  CrossingSpheres(scene.spheres, n.sphereCount, point, d, a, factor) &&
      CrossingsOfKind(scene.planes, n.planeCount, factor, plane) &&
      CrossingsOfKind(scene.boxes, n.boxCount, factor, box) &&
      CrossingsOfKind(scene.cylinders, n.cylinderCount, factor, cylinder) &&
      CrossingsOfKind(scene.cones, n.coneCount, factor, cone);
  return factor;
}

}  // namespace tracer
