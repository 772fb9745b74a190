// NearestHit and LightTransmission: brute-force scans over every object
// table in single precision. Both only read the scene.
#include "tracer/intersect.h"

#include <cmath>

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

}  // namespace

Hit NearestHit(const scene::Scene& scene, Vec3 origin, Vec3 direction) {
  Hit best;
  const auto take = [&best](HitKind kind, int index, int face, float t) {
    best.kind = kind;
    best.index = static_cast<std::int16_t>(index);
    best.face = static_cast<std::int16_t>(face);
    best.distance = t;
  };
  const Vec3 d = direction;

  // Spheres. Only the near root is tried when it lies beyond the bound, even
  // if it then loses on distance; otherwise the far root (a ray from inside).
  const int sphereCount = RecordCount(scene.spheres, scene.counts.sphereCount);
  for (int i = 1; i <= sphereCount; ++i) {
    const scene::Sphere& sphere = scene.spheres[i];
    const Vec3 oc = sphere.position - origin;
    const float b = DotVec3(d, oc);
    const float c = DotVec3(oc, oc) - sphere.radius * sphere.radius;
    const float disc = b * b - c;
    if (!(disc > 0)) continue;  // a grazing ray misses
    const float s = std::sqrt(disc);
    const float nearRoot = b - s;
    const float t = nearRoot > kMinCurvedT ? nearRoot : b + s;
    if (t > kMinCurvedT && Nearer(t, best.distance)) take(HitKind::kSphere, i, 0, t);
  }

  // Planes are seen only from the side their normal points to.
  const int planeCount = RecordCount(scene.planes, scene.counts.planeCount);
  for (int i = 1; i <= planeCount; ++i) {
    const scene::Plane& plane = scene.planes[i];
    const float denom = DotVec3(d, plane.normal);
    if (!(denom < 0)) continue;
    const float t = (static_cast<float>(plane.d) - DotVec3(plane.normal, origin)) / denom;
    if (t > 0 && Nearer(t, best.distance)) take(HitKind::kPlane, i, 0, t);
  }

  // Triangles: one-sided like planes; the inside test runs only for a
  // candidate that is nearer.
  const int triangleCount = RecordCount(scene.triangles, scene.counts.triangleCount);
  for (int i = 1; i <= triangleCount; ++i) {
    const scene::Triangle& triangle = scene.triangles[i];
    const float denom = DotVec3(d, triangle.normal);
    if (!(denom < 0)) continue;
    const float t = (triangle.d - DotVec3(triangle.normal, origin)) / denom;
    if (t > 0 && Nearer(t, best.distance) && InsideTriangle(triangle, origin + t * d)) {
      take(HitKind::kTriangle, i, 0, t);
    }
  }

  // Boxes: the six face planes, axis x, y, z and corner p1, p2 in turn; a
  // face holds the points whose other two coordinates lie in the half-open
  // ranges between the corners.
  const int boxCount = RecordCount(scene.boxes, scene.counts.boxCount);
  for (int i = 1; i <= boxCount; ++i) {
    const scene::Box& box = scene.boxes[i];
    // One axis: o, d and the corners on it, then the other two axes.
    const auto faces = [&](float o, float dA, float a1, float a2, float ob, float db, float b1,
                           float b2, float oc, float dc, float c1, float c2, int firstFace) {
      if (dA == 0) return;
      const float corners[2] = {a1, a2};
      for (int corner = 0; corner < 2; ++corner) {
        const float t = (corners[corner] - o) / dA;
        if (t > 0 && Nearer(t, best.distance) && OnBoxFace(t, ob, db, b1, b2, oc, dc, c1, c2)) {
          take(HitKind::kBox, i, firstFace + corner, t);
        }
      }
    };
    const Vec3 p1 = box.p1, p2 = box.p2;
    faces(origin.x, d.x, p1.x, p2.x, origin.y, d.y, p1.y, p2.y, origin.z, d.z, p1.z, p2.z, 1);
    faces(origin.y, d.y, p1.y, p2.y, origin.z, d.z, p1.z, p2.z, origin.x, d.x, p1.x, p2.x, 3);
    faces(origin.z, d.z, p1.z, p2.z, origin.x, d.x, p1.x, p2.x, origin.y, d.y, p1.y, p2.y, 5);
  }

  // Cylinders: bottom disc, top disc (rims included), then one root of the
  // side: the near one when it lies ahead, else the far one. When the
  // examined root fails, the other is not tried.
  const int cylinderCount = RecordCount(scene.cylinders, scene.counts.cylinderCount);
  for (int i = 1; i <= cylinderCount; ++i) {
    const scene::Cylinder& cylinder = scene.cylinders[i];
    const Vec3 oc = cylinder.position - origin;
    const float top = oc.y + cylinder.height;
    const float r2 = cylinder.radius * cylinder.radius;
    if (d.y != 0) {
      const float capT[2] = {oc.y / d.y, top / d.y};
      for (int cap = 0; cap < 2; ++cap) {
        const float t = capT[cap];
        if (!(t > kMinCurvedT && Nearer(t, best.distance))) continue;
        const float ex = oc.x - t * d.x;
        const float ez = oc.z - t * d.z;
        if (ex * ex + ez * ez <= r2) take(HitKind::kCylinder, i, cap + 1, t);
      }
    }
    const float a = d.x * d.x + d.z * d.z;
    const float b = d.x * oc.x + d.z * oc.z;
    const float c = oc.x * oc.x + oc.z * oc.z - r2;
    const float disc = b * b - a * c;
    if (!(disc > 0)) continue;
    const float s = std::sqrt(disc);
    const float t1 = (b + s) / a;
    const float t2 = (b - s) / a;
    const float t = t2 > 0 ? t2 : t1;
    if (!(t > kMinCurvedT && Nearer(t, best.distance))) continue;
    // Bottom included, top excluded.
    const float y = t * d.y;
    if ((y < oc.y) != (y < top)) take(HitKind::kCylinder, i, 3, t);
  }

  // Cones: the base disc, then both roots of the side, each against the best
  // so far; the height test keeps the part of the double cone between base
  // and apex.
  const int coneCount = RecordCount(scene.cones, scene.counts.coneCount);
  for (int i = 1; i <= coneCount; ++i) {
    const scene::Cone& cone = scene.cones[i];
    const Vec3 oc = cone.position - origin;
    const float k = cone.radius / cone.height;
    const float top = oc.y + cone.height;
    if (d.y != 0) {
      const float t = oc.y / d.y;
      if (t > kMinCurvedT && Nearer(t, best.distance)) {
        const float ex = oc.x - t * d.x;
        const float ez = oc.z - t * d.z;
        if (std::sqrt(ex * ex + ez * ez) <= cone.radius) take(HitKind::kCone, i, 1, t);
      }
    }
    if (!ConeHasSide(k)) continue;
    const auto trySide = [&](float t) {
      if (!(t > kMinCurvedT && Nearer(t, best.distance))) return;
      const float y = t * d.y;
      if ((y < oc.y) != (y < top)) take(HitKind::kCone, i, 2, t);
    };
    const float v = k * oc.y + cone.radius;  // radius at the height of the origin
    const float qa = d.x * d.x + d.z * d.z - k * k * (d.y * d.y);
    const float qb = d.x * oc.x + d.z * oc.z - k * v * d.y;
    const float qc = oc.x * oc.x + oc.z * oc.z - v * v;
    const float disc = qb * qb - qa * qc;
    if (!(disc > 0)) continue;
    if (qa == 0) {
      // A ray parallel to the slope meets the double cone once:
      // qa t^2 - 2 qb t + qc = 0 loses its square term (disc > 0 means qb != 0).
      trySide(qc / (qb + qb));
      continue;
    }
    const float s = std::sqrt(disc);
    trySide((qb + s) / qa);
    trySide((qb - s) / qa);
  }
  return best;
}

float LightTransmission(const scene::Scene& scene, Vec3 point, Vec3 lightPosition) {
  // Not normalised: t = 0 is the point, t = 1 the light.
  const Vec3 d = lightPosition - point;
  float factor = 1;
  // Each crossing multiplies the factor by 1 - opacity, unclamped. Once it is
  // 0, later crossings can only keep it a zero (or make it NaN, for an
  // infinite opacity), and the shading uses the factor only where it is
  // above 0, so the scan stops there: a point in full shadow costs less.
  const auto cross = [&factor](float t, float opacity) {
    if (IsCrossing(t)) factor = factor * (1 - opacity);
  };

  const int sphereCount = RecordCount(scene.spheres, scene.counts.sphereCount);
  const float a = DotVec3(d, d);
  for (int i = 1; i <= sphereCount; ++i) {
    if (factor == 0) return factor;
    const scene::Sphere& sphere = scene.spheres[i];
    const Vec3 oc = sphere.position - point;
    const float b = DotVec3(oc, d);
    const float c = DotVec3(oc, oc) - sphere.radius * sphere.radius;
    const float disc = b * b - a * c;
    if (!(disc > 0)) continue;
    const float s = std::sqrt(disc);
    cross((b + s) / a, sphere.surface.opacity);
    cross((b - s) / a, sphere.surface.opacity);
  }

  // Both sides of a plane block light.
  const int planeCount = RecordCount(scene.planes, scene.counts.planeCount);
  for (int i = 1; i <= planeCount; ++i) {
    if (factor == 0) return factor;
    const scene::Plane& plane = scene.planes[i];
    const float denom = DotVec3(plane.normal, d);
    if (denom == 0) continue;
    cross((static_cast<float>(plane.d) - DotVec3(plane.normal, point)) / denom,
          plane.surface.opacity);
  }

  // Boxes: every face crossed counts, so a box between point and light
  // counts twice.
  const int boxCount = RecordCount(scene.boxes, scene.counts.boxCount);
  for (int i = 1; i <= boxCount; ++i) {
    if (factor == 0) return factor;
    const scene::Box& box = scene.boxes[i];
    const auto faces = [&](float o, float dA, float a1, float a2, float ob, float db, float b1,
                           float b2, float oc, float dc, float c1, float c2) {
      if (dA == 0) return;
      for (const float corner : {a1, a2}) {
        const float t = (corner - o) / dA;
        if (IsCrossing(t) && OnBoxFace(t, ob, db, b1, b2, oc, dc, c1, c2)) {
          cross(t, box.surface.opacity);
        }
      }
    };
    const Vec3 p1 = box.p1, p2 = box.p2;
    faces(point.x, d.x, p1.x, p2.x, point.y, d.y, p1.y, p2.y, point.z, d.z, p1.z, p2.z);
    faces(point.y, d.y, p1.y, p2.y, point.z, d.z, p1.z, p2.z, point.x, d.x, p1.x, p2.x);
    faces(point.z, d.z, p1.z, p2.z, point.x, d.x, p1.x, p2.x, point.y, d.y, p1.y, p2.y);
  }

  // Cylinders: both discs (radial distance by its square root here) and both
  // roots of the side, each with the height test.
  const int cylinderCount = RecordCount(scene.cylinders, scene.counts.cylinderCount);
  for (int i = 1; i <= cylinderCount; ++i) {
    if (factor == 0) return factor;
    const scene::Cylinder& cylinder = scene.cylinders[i];
    const float opacity = cylinder.surface.opacity;
    const Vec3 oc = cylinder.position - point;
    const float top = oc.y + cylinder.height;
    if (d.y != 0) {
      for (const float t : {oc.y / d.y, top / d.y}) {
        if (!IsCrossing(t)) continue;
        const float ex = oc.x - t * d.x;
        const float ez = oc.z - t * d.z;
        if (std::sqrt(ex * ex + ez * ez) <= cylinder.radius) cross(t, opacity);
      }
    }
    const float sa = d.x * d.x + d.z * d.z;
    const float sb = d.x * oc.x + d.z * oc.z;
    const float sc = oc.x * oc.x + oc.z * oc.z - cylinder.radius * cylinder.radius;
    const float disc = sb * sb - sa * sc;
    if (!(disc > 0)) continue;
    const float s = std::sqrt(disc);
    for (const float t : {(sb + s) / sa, (sb - s) / sa}) {
      const float y = t * d.y;
      if ((y < oc.y) != (y < top)) cross(t, opacity);
    }
  }

  // Cones: the base disc (squared radial distance here) and both roots of
  // the side as in NearestHit.
  const int coneCount = RecordCount(scene.cones, scene.counts.coneCount);
  for (int i = 1; i <= coneCount; ++i) {
    if (factor == 0) return factor;
    const scene::Cone& cone = scene.cones[i];
    const float opacity = cone.surface.opacity;
    const Vec3 oc = cone.position - point;
    const float k = cone.radius / cone.height;
    const float top = oc.y + cone.height;
    if (d.y != 0) {
      const float t = oc.y / d.y;
      if (IsCrossing(t)) {
        const float ex = oc.x - t * d.x;
        const float ez = oc.z - t * d.z;
        if (ex * ex + ez * ez <= cone.radius * cone.radius) cross(t, opacity);
      }
    }
    if (!ConeHasSide(k)) continue;
    const auto crossSide = [&](float t) {
      const float y = t * d.y;
      if ((y < oc.y) != (y < top)) cross(t, opacity);
    };
    const float v = k * oc.y + cone.radius;
    const float qa = d.x * d.x + d.z * d.z - k * k * (d.y * d.y);
    const float qb = d.x * oc.x + d.z * oc.z - k * v * d.y;
    const float qc = oc.x * oc.x + oc.z * oc.z - v * v;
    const float disc = qb * qb - qa * qc;
    if (!(disc > 0)) continue;
    if (qa == 0) {  // parallel to the slope: one crossing, as in NearestHit
      crossSide(qc / (qb + qb));
      continue;
    }
    const float s = std::sqrt(disc);
    crossSide((qb + s) / qa);
    crossSide((qb - s) / qa);
  }
  return factor;
}

}  // namespace tracer
