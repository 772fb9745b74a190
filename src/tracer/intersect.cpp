// NearestHit and LightTransmission: brute-force scans over every object
// table in single precision. Both only read the scene. Each kind has a small
// test per query, and two short drivers visit the kinds in their order; the
// light test works up to four lights at once, one per lane of the same
// expressions. Every float expression is as the scans have always had it, so
// every picture stays the same bit for bit.
// The few helpers marked always_inline are ones the compiler would otherwise
// leave as calls inside the innermost loops (measured: a quarter slower).
#include "tracer/intersect.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "tracer/camera_buffer.h"
#include "tracer/float4.h"
#include "tracer/light_buffer.h"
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

// --- Shared maths ----------------------------------------------------------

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

// For spheres first .. first + 3 (all present), the nearest-hit test's
// b = d.oc and disc = b^2 - c, with oc = centre - o and c = oc.oc - r^2.
struct SphereQuad {
  Float4 b, disc;
  int candidates = 0;  // bit j: disc > 0 for sphere first + j
};

// The offsets oc = centre - o of spheres first .. first + 3 and
// c = oc.oc - r^2, which do not depend on the direction.
struct SphereOffsets {
  Float4 ocx, ocy, ocz, c;
};

[[gnu::always_inline]] inline SphereOffsets FourSphereOffsets(const scene::Sphere* s, Vec3 o) {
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
  SphereOffsets q;
  q.ocx = cx - o.x;
  q.ocy = cy - o.y;
  q.ocz = cz - o.z;
  q.c = (q.ocx * q.ocx + q.ocy * q.ocy + q.ocz * q.ocz) - r * r;
  return q;
}

// The nearest-hit form: b = d.oc and disc = b^2 - c.
[[gnu::always_inline]] inline SphereQuad FourSpheres(const scene::Sphere* s, Vec3 o, Vec3 d) {
  const SphereOffsets oc = FourSphereOffsets(s, o);
  SphereQuad q;
  q.b = d.x * oc.ocx + d.y * oc.ocy + d.z * oc.ocz;
  q.disc = q.b * q.b - oc.c;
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
[[gnu::always_inline]] inline bool SphereNearest(const scene::Sphere& sphere, Vec3 o, Vec3 d,
                                                 float& best, int&) {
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
[[gnu::always_inline]] inline void NearestSpheres(const std::vector<scene::Sphere>& table,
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
[[gnu::always_inline]] inline bool PlaneNearest(const scene::Plane& plane, Vec3 o, Vec3 d,
                                                float& best, int&) {
  const float denom = DotVec3(d, plane.normal);
  if (!(denom < 0)) return false;
  const float t = PlaneCrossing(plane.normal, static_cast<float>(plane.d), o, denom);
  return t > 0 && TakeIfNearer(t, best);
}

// One-sided like a plane; the inside test runs only for a nearer candidate.
[[gnu::always_inline]] inline bool TriangleNearest(const scene::Triangle& triangle, Vec3 o, Vec3 d,
                                                   float& best, int&) {
  const float denom = DotVec3(d, triangle.normal);
  if (!(denom < 0)) return false;
  const float t = PlaneCrossing(triangle.normal, triangle.d, o, denom);
  return t > 0 && Nearer(t, best) && InsideTriangle(triangle, o + t * d) && TakeIfNearer(t, best);
}

[[gnu::always_inline]] inline bool BoxNearest(const scene::Box& box, Vec3 o, Vec3 d, float& best,
                                              int& face) {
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
[[gnu::always_inline]] inline bool CylinderNearest(const scene::Cylinder& cylinder, Vec3 o, Vec3 d,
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
[[gnu::always_inline]] inline bool ConeNearest(const scene::Cone& cone, Vec3 o, Vec3 d, float& best,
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

// Object i of a table (of `kind`) against the best hit so far: its test
// gets the best distance and, when it finds a nearer hit, gives its distance
// and face, which then become the best.
template <typename Record, typename Test>
[[gnu::always_inline]] inline void TryObject(const Record& record, int i, HitKind kind, Vec3 o,
                                             Vec3 d, Hit& best, Test test) {
  float t = best.distance;
  int face = 0;
  if (test(record, o, d, t, face)) {
    best.kind = kind;
    best.index = static_cast<std::int16_t>(i);
    best.face = static_cast<std::int16_t>(face);
    best.distance = t;
  }
}

// Every object of one table in index order against the best hit so far.
template <typename Record, typename Test>
[[gnu::always_inline]] inline void NearestOfKind(const std::vector<Record>& table,
                                                 std::int16_t count, HitKind kind, Vec3 o, Vec3 d,
                                                 Hit& best, Test test) {
  const int n = RecordCount(table, count);
  for (int i = 1; i <= n; ++i) TryObject(table[i], i, kind, o, d, best, test);
}

// --- Light crossings, four lights at a time --------------------------------
//
// The shadow segments from one point to up to kLightGroup lights are scanned
// together, one light per lane: each object is read, and what it needs of the
// point alone is worked, once for all of them. Every lane works the same
// scalar expressions in the same order as a scan of that light alone, and
// branches become lane masks: a lane's crossing counts only where each test
// the scalar scan makes on the way to it holds, so lanes whose test fails may
// meet a division by zero or the root of a negative number, whose result is
// never used.

using Mask4 = Int4;  // every bit of a lane set where the lane's test holds

struct ShadowSegments {
  Vec3 point;
  Float4 dx{}, dy{}, dz{};  // not normalised: t = 0 is the point, t = 1 the light
  Float4 a{};               // d.d
  Float4 factor{};
  // Set for a light whose factor was not 0 before the current object (see
  // CrossingsOfKind); never set for the lanes beyond the lights.
  Mask4 live{};
};

// A crossing at t counts only strictly between the bound and the light.
[[gnu::always_inline]] inline Mask4 IsCrossing4(Float4 t) { return (t > kMinCrossingT) & (t < 1); }

// Each lane in counts: factor = factor * (1 - opacity), as one crossing does.
[[gnu::always_inline]] inline void Cross4(ShadowSegments& s, Mask4 counts, float opacity) {
  s.factor = Select4(counts, s.factor * (1 - opacity), s.factor);
}

// Once an object has made a light's factor 0 its scan ends: later crossings
// could only keep it a zero (or make it NaN, for an infinite opacity), and
// the shading uses the factor only where it is above 0. False once no light
// is left.
[[gnu::always_inline]] inline bool EndObject(ShadowSegments& s) {
  s.live = s.live & (s.factor != 0);
  return LaneBits(s.live) != 0;
}

// Lanes where num / den may lie strictly between 0 and 1: num and den of one
// sign and |num| < |den|. Elsewhere the quotient is no crossing: of the other
// sign or 0 it is not above 0; with |num| >= |den| it is at least 1, as
// rounding keeps |num| / |den| >= 1 at 1 or above; and a NaN or infinite
// part gives NaN or an infinite quotient. So the division is made only where
// a lane can use it.
[[gnu::always_inline]] inline Mask4 MayBeBetween0And1(float num, Float4 den) {
  if (num > 0) return den > num;
  if (num < 0) return den < num;
  return Mask4{};
}

// min <= v < max, lane by lane, for corners in either order.
[[gnu::always_inline]] inline Mask4 InHalfOpenRange4(Float4 v, float c1, float c2) {
  return (v < c1) != (v < c2);
}

// Both roots: a sphere wholly between point and light counts twice. oc is
// the centre less the point, c = oc.oc - r^2. False when no live segment
// meets the sphere's surface at all, so no factor has changed.
[[gnu::always_inline]] inline bool SphereCrossings(ShadowSegments& s, Vec3 oc, float c,
                                                   float opacity) {
  const Float4 b = oc.x * s.dx + oc.y * s.dy + oc.z * s.dz;
  const Float4 disc = b * b - s.a * c;
  const Mask4 some = s.live & (disc > 0);
  if (LaneBits(some) == 0) return false;
  const Float4 root = Sqrt4(disc);
  const Float4 t1 = (b + root) / s.a, t2 = (b - root) / s.a;
  Cross4(s, some & IsCrossing4(t1), opacity);
  Cross4(s, some & IsCrossing4(t2), opacity);
  return true;
}

// Every sphere in index order; false once no light is left (see EndObject).
bool CrossingSpheres(const std::vector<scene::Sphere>& table, std::int16_t count,
                     ShadowSegments& s) {
  const int n = RecordCount(table, count);
  for (int i = 1; i <= n; ++i) {
    const scene::Sphere& sphere = table[i];
    const Vec3 oc = sphere.position - s.point;
    if (SphereCrossings(s, oc, DotVec3(oc, oc) - sphere.radius * sphere.radius,
                        sphere.surface.opacity) &&
        !EndObject(s)) {
      return false;
    }
  }
  return true;
}

// Both sides of a plane block light.
void PlaneCrossings(ShadowSegments& s, const scene::Plane& plane) {
  const Vec3 n = plane.normal;
  const Float4 denom = n.x * s.dx + n.y * s.dy + n.z * s.dz;
  const Float4 t = (static_cast<float>(plane.d) - DotVec3(n, s.point)) / denom;
  Cross4(s, s.live & (denom != 0) & IsCrossing4(t), plane.surface.opacity);
}

// Every face crossed counts, so a box between point and light counts twice:
// the faces in the order of BoxFaces, each t of a face plane that is a
// crossing with its point on the face.
void BoxCrossings(ShadowSegments& s, const scene::Box& box) {
  const Vec3 p = s.point, p1 = box.p1, p2 = box.p2;
  const float opacity = box.surface.opacity;
  const auto axis = [&](float oa, Float4 dA, float a1, float a2, float ob, Float4 db, float b1,
                        float b2, float oc, Float4 dc, float c1, float c2) {
    const Mask4 across = s.live & (dA != 0);
    if (LaneBits(across) == 0) return;
    for (const float corner : {a1, a2}) {
      const float num = corner - oa;
      const Mask4 ahead = across & MayBeBetween0And1(num, dA);
      if (LaneBits(ahead) == 0) continue;
      const Float4 t = num / dA;
      Cross4(s,
             ahead & IsCrossing4(t) & InHalfOpenRange4(ob + t * db, b1, b2) &
                 InHalfOpenRange4(oc + t * dc, c1, c2),
             opacity);
    }
  };
  axis(p.x, s.dx, p1.x, p2.x, p.y, s.dy, p1.y, p2.y, p.z, s.dz, p1.z, p2.z);
  axis(p.y, s.dy, p1.y, p2.y, p.z, s.dz, p1.z, p2.z, p.x, s.dx, p1.x, p2.x);
  axis(p.z, s.dz, p1.z, p2.z, p.x, s.dx, p1.x, p2.x, p.y, s.dy, p1.y, p2.y);
}

// DiscDistanceSquared and WithinHeight lane by lane.
[[gnu::always_inline]] inline Float4 DiscDistanceSquared4(Vec3 oc, const ShadowSegments& s,
                                                          Float4 t) {
  const Float4 ex = oc.x - t * s.dx;
  const Float4 ez = oc.z - t * s.dz;
  return ex * ex + ez * ez;
}

[[gnu::always_inline]] inline Mask4 WithinHeight4(Float4 t, Float4 dy, float bottom, float top) {
  const Float4 y = t * dy;
  return (y < bottom) != (y < top);
}

// Both discs (radial distance by its square root here) and both roots of the
// side (CylinderSideRoots), each with the height test.
void CylinderCrossings(ShadowSegments& s, const scene::Cylinder& cylinder) {
  const Vec3 oc = cylinder.position - s.point;
  const float top = oc.y + cylinder.height;
  const float opacity = cylinder.surface.opacity;
  const Mask4 upright = s.live & (s.dy != 0);
  if (LaneBits(upright) != 0) {
    for (const float height : {oc.y, top}) {
      const Mask4 ahead = upright & MayBeBetween0And1(height, s.dy);
      if (LaneBits(ahead) == 0) continue;
      const Float4 t = height / s.dy;
      Cross4(s, ahead & IsCrossing4(t) & (Sqrt4(DiscDistanceSquared4(oc, s, t)) <= cylinder.radius),
             opacity);
    }
  }
  const Float4 a = s.dx * s.dx + s.dz * s.dz;
  const Float4 b = s.dx * oc.x + s.dz * oc.z;
  const float c = oc.x * oc.x + oc.z * oc.z - cylinder.radius * cylinder.radius;
  const Float4 disc = b * b - a * c;
  const Mask4 side = s.live & (disc > 0);
  if (LaneBits(side) == 0) return;
  const Float4 root = Sqrt4(disc);
  for (const Float4 t : {(b + root) / a, (b - root) / a}) {
    Cross4(s, side & WithinHeight4(t, s.dy, oc.y, top) & IsCrossing4(t), opacity);
  }
}

// The base disc (squared radial distance here) and the roots of the side as
// ConeSideRoots has them, each with the same height test.
void ConeCrossings(ShadowSegments& s, const scene::Cone& cone) {
  const Vec3 oc = cone.position - s.point;
  const float k = cone.radius / cone.height;
  const float top = oc.y + cone.height;
  const float opacity = cone.surface.opacity;
  const Mask4 ahead = s.live & (s.dy != 0) & MayBeBetween0And1(oc.y, s.dy);
  if (LaneBits(ahead) != 0) {
    const Float4 t = oc.y / s.dy;
    Cross4(s,
           ahead & IsCrossing4(t) & (DiscDistanceSquared4(oc, s, t) <= cone.radius * cone.radius),
           opacity);
  }
  if (!ConeHasSide(k)) return;
  const float v = k * oc.y + cone.radius;  // radius at the height of the point
  const Float4 qa = s.dx * s.dx + s.dz * s.dz - k * k * (s.dy * s.dy);
  const Float4 qb = s.dx * oc.x + s.dz * oc.z - k * v * s.dy;
  const float qc = oc.x * oc.x + oc.z * oc.z - v * v;
  const Float4 disc = qb * qb - qa * qc;
  const Mask4 side = s.live & (disc > 0);
  if (LaneBits(side) == 0) return;
  // A segment parallel to the slope meets the double cone once (qa = 0).
  const Mask4 parallel = qa == 0;
  const Float4 root = Sqrt4(disc);
  const Float4 once = qc / (qb + qb);
  const Float4 near = (qb + root) / qa;
  const Float4 t1 = Select4(parallel, once, near);
  const Float4 t2 = (qb - root) / qa;
  Cross4(s, side & WithinHeight4(t1, s.dy, oc.y, top) & IsCrossing4(t1), opacity);
  Cross4(s, side & ~parallel & WithinHeight4(t2, s.dy, oc.y, top) & IsCrossing4(t2), opacity);
}

// Every object of one table in index order; false once no light is left.
// Each crossing multiplies a factor by 1 - opacity, unclamped.
template <typename Record, typename Crossings>
[[gnu::always_inline]] inline bool CrossingsOfKind(const std::vector<Record>& table,
                                                   std::int16_t count, ShadowSegments& s,
                                                   Crossings crossings) {
  const int n = RecordCount(table, count);
  for (int i = 1; i <= n; ++i) {
    crossings(s, table[i]);
    if (!EndObject(s)) return false;
  }
  return true;
}

// The casters a query's cells keep: the union of the lanes' bitsets (see
// LightBuffer), all four pointers set (a lane beyond the lights repeats the
// first), so a word is four loads and three ORs.
struct Candidates {
  const std::uint64_t* cells[kLightGroup];
  int words = 0;
  std::uint64_t first = 0;  // word 0 of the union, made once

  // test(i) for each object i (from 1) of the n whose bits start at
  // firstBit and are set in some lane's cell, in index order; false as soon
  // as a test returns false.
  template <typename Test>
  bool ForEach(int firstBit, int n, Test test) const {
    if (n == 0) return true;
    if (words == 1) {
      // All the casters in one word (firstBit + n <= 64).
      std::uint64_t word = first >> firstBit;
      if (n < 64) word &= (std::uint64_t{1} << n) - 1;
      for (; word != 0; word &= word - 1) {
        if (!test(std::countr_zero(word) + 1)) return false;
      }
      return true;
    }
    const int end = firstBit + n;
    for (int bit = firstBit; bit < end;) {
      const int w = bit / 64;
      std::uint64_t word = cells[0][w] | cells[1][w] | cells[2][w] | cells[3][w];
      word &= ~std::uint64_t{0} << (bit % 64);
      const int wordEnd = (w + 1) * 64;
      if (end < wordEnd) word &= ~(~std::uint64_t{0} << (end % 64));
      for (; word != 0; word &= word - 1) {
        if (!test(w * 64 + std::countr_zero(word) - firstBit + 1)) return false;
      }
      bit = wordEnd;
    }
    return true;
  }
};

// CrossingSpheres and CrossingsOfKind over the candidates alone. An object
// left out can make no crossing for any live lane, so every factor, and the
// object at which the scan ends, are those of the full scan.
bool CulledSpheres(const std::vector<scene::Sphere>& table, int n, const Candidates& c,
                   ShadowSegments& s) {
  return c.ForEach(0, n, [&](int i) {
    const scene::Sphere& sphere = table[i];
    const Vec3 oc = sphere.position - s.point;
    return !SphereCrossings(s, oc, DotVec3(oc, oc) - sphere.radius * sphere.radius,
                            sphere.surface.opacity) ||
           EndObject(s);
  });
}

template <typename Record, typename Crossings>
bool CulledOfKind(const std::vector<Record>& table, int firstBit, int n, const Candidates& c,
                  ShadowSegments& s, Crossings crossings) {
  return c.ForEach(firstBit, n, [&](int i) {
    crossings(s, table[i]);
    return EndObject(s);
  });
}

// The scan of LightTransmissions with every kind but the planes taken from
// the cells; false when the buffer cannot vouch for the query
// (nothing scanned: the caller scans in full).
bool CulledScan(const scene::Scene& scene, const LightBuffer& buffer, int firstLight,
                const Vec3* lightPositions, int lanes, ShadowSegments& s) {
  const scene::ObjectCounts& n = scene.counts;
  const int spheres = RecordCount(scene.spheres, n.sphereCount);
  const int boxes = RecordCount(scene.boxes, n.boxCount);
  const int cylinders = RecordCount(scene.cylinders, n.cylinderCount);
  const int cones = RecordCount(scene.cones, n.coneCount);
  // Tables that no longer match the build (a scene edited since) are not culled.
  if (buffer.FirstBox() != spheres || buffer.FirstCylinder() != spheres + boxes ||
      buffer.FirstCone() != spheres + boxes + cylinders ||
      buffer.Casters() != spheres + boxes + cylinders + cones) {
    return false;
  }
  Candidates c;
  if (lanes == 0 ||
      !buffer.Cells(firstLight, lightPositions, s.dx, s.dy, s.dz, s.a, lanes, c.cells)) {
    return false;
  }
  for (int l = lanes; l < kLightGroup; ++l) c.cells[l] = c.cells[0];
  c.words = buffer.Words();
  c.first = c.cells[0][0] | c.cells[1][0] | c.cells[2][0] | c.cells[3][0];
  CulledSpheres(scene.spheres, spheres, c, s) &&
      CrossingsOfKind(scene.planes, n.planeCount, s, PlaneCrossings) &&
      CulledOfKind(scene.boxes, buffer.FirstBox(), boxes, c, s, BoxCrossings) &&
      CulledOfKind(scene.cylinders, buffer.FirstCylinder(), cylinders, c, s, CylinderCrossings) &&
      CulledOfKind(scene.cones, buffer.FirstCone(), cones, c, s, ConeCrossings);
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

namespace {

// NearestHit with the spheres, boxes and cylinders taken from the camera
// buffer's cell for the ray: an object left out has no hit for it, so the
// nearest hit and the winner among equals are those of the full search.
// False (nothing searched) when the buffer cannot vouch for the ray.
bool CulledNearestHit(const scene::Scene& scene, const CameraBuffer& buffer, Vec3 origin,
                      Vec3 direction, Hit& best) {
  const std::uint64_t* const cell = buffer.Cell(origin, direction);
  if (cell == nullptr) return false;
  const scene::ObjectCounts& n = scene.counts;
  const int spheres = RecordCount(scene.spheres, n.sphereCount);
  const int boxes = RecordCount(scene.boxes, n.boxCount);
  const int cylinders = RecordCount(scene.cylinders, n.cylinderCount);
  // Tables that no longer match the build (a scene edited since) are not culled.
  if (buffer.FirstBox() != spheres || buffer.FirstCylinder() != spheres + boxes ||
      buffer.Objects() != spheres + boxes + cylinders) {
    return false;
  }
  const Candidates c{{cell, cell, cell, cell}, buffer.Words(), cell[0]};
  const auto culled = [&](const auto& table, int firstBit, int count, HitKind kind, auto test) {
    c.ForEach(firstBit, count, [&](int i) {
      TryObject(table[i], i, kind, origin, direction, best, test);
      return true;
    });
  };
  culled(scene.spheres, 0, spheres, HitKind::kSphere, SphereNearest);
  NearestOfKind(scene.planes, n.planeCount, HitKind::kPlane, origin, direction, best, PlaneNearest);
  NearestOfKind(scene.triangles, n.triangleCount, HitKind::kTriangle, origin, direction, best,
                TriangleNearest);
  culled(scene.boxes, buffer.FirstBox(), boxes, HitKind::kBox, BoxNearest);
  culled(scene.cylinders, buffer.FirstCylinder(), cylinders, HitKind::kCylinder, CylinderNearest);
  NearestOfKind(scene.cones, n.coneCount, HitKind::kCone, origin, direction, best, ConeNearest);
  return true;
}

}  // namespace

Hit NearestHit(const scene::Scene& scene, const CameraBuffer* buffer, Vec3 origin, Vec3 direction) {
  Hit best;
  if (buffer != nullptr && buffer->HasGrid() &&
      CulledNearestHit(scene, *buffer, origin, direction, best)) {
    return best;
  }
  return NearestHit(scene, origin, direction);
}

// The kinds in the order sphere, plane, box, cylinder, cone, each table by
// index; triangles cast no shadow.
void LightTransmissions(const scene::Scene& scene, const LightBuffer* buffer, int firstLight,
                        Vec3 point, const Vec3* lightPositions, int count, float* factors) {
  const scene::ObjectCounts& n = scene.counts;
  const int lanes = std::clamp(count, 0, kLightGroup);
  if (lanes == 0) return;
  // Worked lane by lane from registers (a lane's d and a are the scalar
  // lightPositions[l] - point and DotVec3(d, d)), so nothing is read back
  // through memory. The lanes beyond count repeat the first light and are
  // never live.
  const Vec3 p0 = lightPositions[0];
  const Vec3 p1 = lightPositions[lanes > 1 ? 1 : 0];
  const Vec3 p2 = lightPositions[lanes > 2 ? 2 : 0];
  const Vec3 p3 = lightPositions[lanes > 3 ? 3 : 0];
  ShadowSegments s;
  s.point = point;
  s.dx = Float4{p0.x, p1.x, p2.x, p3.x} - point.x;
  s.dy = Float4{p0.y, p1.y, p2.y, p3.y} - point.y;
  s.dz = Float4{p0.z, p1.z, p2.z, p3.z} - point.z;
  s.a = s.dx * s.dx + s.dy * s.dy + s.dz * s.dz;
  s.factor = Float4{1, 1, 1, 1};
  s.live = Int4{0, 1, 2, 3} < lanes;
  if (buffer == nullptr || !buffer->HasGrids() ||
      !CulledScan(scene, *buffer, firstLight, lightPositions, lanes, s)) {
    CrossingSpheres(scene.spheres, n.sphereCount, s) &&
        CrossingsOfKind(scene.planes, n.planeCount, s, PlaneCrossings) &&
        CrossingsOfKind(scene.boxes, n.boxCount, s, BoxCrossings) &&
        CrossingsOfKind(scene.cylinders, n.cylinderCount, s, CylinderCrossings) &&
        CrossingsOfKind(scene.cones, n.coneCount, s, ConeCrossings);
  }
  for (int l = 0; l < lanes; ++l) factors[l] = s.factor[l];
}

void LightTransmissions(const scene::Scene& scene, Vec3 point, const Vec3* lightPositions,
                        int count, float* factors) {
  LightTransmissions(scene, nullptr, 0, point, lightPositions, count, factors);
}

float LightTransmission(const scene::Scene& scene, Vec3 point, Vec3 lightPosition) {
  float factor = 1;
  LightTransmissions(scene, point, &lightPosition, 1, &factor);
  return factor;
}

}  // namespace tracer
