// Surface sampling: per kind the normal and the texture coordinates, then the
// base colour, the bump tilt and the lighting factors shared by all kinds.
#include "tracer/surface.h"

#include <cmath>

#include "tracer/angles.h"
#include "tracer/object_tables.h"
#include "tracer/texture.h"
#include "tracer/vec_math.h"

namespace tracer {
namespace {

// A box face's texture runs 0..252 across it, so a 64-texel image repeats
// almost four times; the bump map is read at a quarter of that and so covers
// the face once.
constexpr float kBoxTextureSpan = 252;
constexpr float kBoxBumpScale = 4;
// Cylinders and cones: v runs 0..64 from the base to the top.
constexpr float kHeightTexels = 64;

float Sign(float x) { return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f); }

bool NeedsCoordinates(const scene::SurfaceProps& props) {
  return props.textureSlot > 0 || props.bumpity > 0;
}

// Where along the height of a cylinder or cone the point lies, in texels. A
// zero height has no extent to measure: the whole object then lies at v = 0.
float HeightCoordinate(float pointY, float baseY, float height) {
  if (height == 0) return 0;
  return (pointY - baseY) / height * kHeightTexels;
}

// Steps shared by every kind once the normal and u, v are known: base colour,
// bump tilt at (bumpU, bumpV), and the lighting factors.
void Finish(const TraceInputs& in, const scene::SurfaceProps& props, float bumpU, float bumpV,
            SurfaceSample& sample) {
  sample.baseColor = props.color;
  // BuildScene gives every texture line a slot of the table; a slot beyond
  // the table (a scene put together by hand) is read as no texture.
  if (props.textureSlot > 0 &&
      props.textureSlot <= RecordCount(in.scene.textures, in.scene.counts.textureCount)) {
    sample.baseColor =
        SampleTexture(in.scene.textures[props.textureSlot].texels, sample.u, sample.v);
  }
  if (props.bumpity > 0) {
    PerturbNormal(in.tables, in.bumpMap, bumpU, bumpV, sample.normal, props.bumpity);
  }
  sample.bumpity = props.bumpity;
  sample.transmission = 1 - props.opacity;
  sample.reflectivity = props.reflectivity;
  sample.specularExponent = props.specularExponent;
  sample.specularStrength = props.specularStrength;
}

SurfaceSample SphereSample(const TraceInputs& in, const scene::Sphere& sphere, Vec3 point) {
  SurfaceSample sample;
  // Not renormalised: the hit point lies on the sphere within rounding.
  sample.normal = {(point.x - sphere.position.x) / sphere.radius,
                   (point.y - sphere.position.y) / sphere.radius,
                   (point.z - sphere.position.z) / sphere.radius};
  const Angles angles = DirectionToAngles(in.tables, sample.normal);
  sample.u = angles.azimuth;
  sample.v = angles.elevation;
  Finish(in, sphere.surface, sample.u, sample.v, sample);
  return sample;
}

// Planes and triangles are textured in world x and z, one texel per unit,
// whatever their orientation.
SurfaceSample FlatSample(const TraceInputs& in, const scene::SurfaceProps& props, Vec3 normal,
                         Vec3 point) {
  SurfaceSample sample;
  sample.normal = normal;
  sample.u = point.x;
  sample.v = point.z;
  Finish(in, props, point.x, point.z, sample);
  return sample;
}

// Faces 1-2, 3-4, 5-6 lie on the x, y, z planes of p1 (odd) and p2 (even).
// The hit point is set exactly onto the face plane: lights, transparency and
// the next mirrored pass start from there, and the strict t > 0 of the box
// test keeps a mirrored ray from finding the same face again.
SurfaceSample BoxSample(const TraceInputs& in, const scene::Box& box, int face, Vec3& point,
                        Vec3 direction) {
  SurfaceSample sample;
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
  Finish(in, box.surface, sample.u / kBoxBumpScale, sample.v / kBoxBumpScale, sample);
  return sample;
}

// u is the azimuth of the normal about the y axis (191 on a cap, whose normal
// has no x or z part); v the height above the base.
void AxialCoordinates(const scene::SurfaceProps& props, Vec3 basePosition, float height, Vec3 point,
                      SurfaceSample& sample) {
  if (!NeedsCoordinates(props)) return;
  sample.u = BinaryAngleOf(-sample.normal.x, sample.normal.z);
  sample.v = HeightCoordinate(point.y, basePosition.y, height);
}

SurfaceSample CylinderSample(const TraceInputs& in, const scene::Cylinder& cylinder, int face,
                             Vec3 point) {
  SurfaceSample sample;
  if (face == 1) {
    sample.normal = {0, -1, 0};
  } else if (face == 2) {
    sample.normal = {0, 1, 0};
  } else {
    sample.normal = {point.x - cylinder.position.x, 0, point.z - cylinder.position.z};
    NormalizeVec3(sample.normal);
  }
  AxialCoordinates(cylinder.surface, cylinder.position, cylinder.height, point, sample);
  Finish(in, cylinder.surface, sample.u, sample.v, sample);
  return sample;
}

SurfaceSample ConeSample(const TraceInputs& in, const scene::Cone& cone, int face, Vec3 point) {
  SurfaceSample sample;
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
  Finish(in, cone.surface, sample.u, sample.v, sample);
  return sample;
}

}  // namespace

SurfaceSample SampleSurface(const TraceInputs& in, const Hit& hit, Vec3& point, Vec3 direction) {
  const scene::Scene& scene = in.scene;
  switch (hit.kind) {
    case HitKind::kSphere:
      return SphereSample(in, scene.spheres[hit.index], point);
    case HitKind::kPlane: {
      const scene::Plane& plane = scene.planes[hit.index];
      return FlatSample(in, plane.surface, plane.normal, point);  // normal as stored
    }
    case HitKind::kTriangle: {
      const scene::Triangle& triangle = scene.triangles[hit.index];
      Vec3 normal = triangle.normal;
      NormalizeVec3(normal);
      return FlatSample(in, triangle.surface, normal, point);
    }
    case HitKind::kBox:
      return BoxSample(in, scene.boxes[hit.index], hit.face, point, direction);
    case HitKind::kCylinder:
      return CylinderSample(in, scene.cylinders[hit.index], hit.face, point);
    case HitKind::kCone:
      return ConeSample(in, scene.cones[hit.index], hit.face, point);
    case HitKind::kNone:
      break;
  }
  return {};
}

}  // namespace tracer
