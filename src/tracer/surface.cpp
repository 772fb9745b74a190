// Surface sampling: each kind gives the normal and the texture coordinates
// (in its own file), then the steps every kind shares: the base colour, the
// bump tilt and the lighting factors.
#include "tracer/surface.h"

#include "tracer/angles.h"
#include "tracer/kinds.h"
#include "tracer/object_tables.h"
#include "tracer/texture.h"

namespace tracer {
namespace {

// Cylinders and cones: v runs 0..64 from the base to the top.
constexpr float kHeightTexels = 64;

// Where along the height of a cylinder or cone the point lies, in texels. A
// zero height has no extent to measure: the whole object then lies at v = 0.
float HeightCoordinate(float pointY, float baseY, float height) {
  if (height == 0) return 0;
  return (pointY - baseY) / height * kHeightTexels;
}

}  // namespace

bool NeedsCoordinates(const scene::SurfaceProps& props) {
  return props.textureSlot > 0 || props.bumpity > 0;
}

void FinishSample(const TraceInputs& in, const scene::SurfaceProps& props, float bumpU, float bumpV,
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

SurfaceSample FlatSample(const TraceInputs& in, const scene::SurfaceProps& props, Vec3 normal,
                         Vec3 point) {
  SurfaceSample sample;
  sample.normal = normal;
  sample.u = point.x;
  sample.v = point.z;
  FinishSample(in, props, point.x, point.z, sample);
  return sample;
}

void AxialCoordinates(const scene::SurfaceProps& props, Vec3 basePosition, float height, Vec3 point,
                      SurfaceSample& sample) {
  if (!NeedsCoordinates(props)) return;
  sample.u = BinaryAngleOf(-sample.normal.x, sample.normal.z);
  sample.v = HeightCoordinate(point.y, basePosition.y, height);
}

SurfaceSample SampleSurface(const TraceInputs& in, const Hit& hit, Vec3& point, Vec3 direction) {
  const scene::Scene& scene = in.scene;
  switch (hit.kind) {
    case HitKind::kSphere:
      return Sample(in, scene.spheres[hit.index], hit.face, point, direction);
    case HitKind::kPlane:
      return Sample(in, scene.planes[hit.index], hit.face, point, direction);
    case HitKind::kTriangle:
      return Sample(in, scene.triangles[hit.index], hit.face, point, direction);
    case HitKind::kBox:
      return Sample(in, scene.boxes[hit.index], hit.face, point, direction);
    case HitKind::kCylinder:
      return Sample(in, scene.cylinders[hit.index], hit.face, point, direction);
    case HitKind::kCone:
      return Sample(in, scene.cones[hit.index], hit.face, point, direction);
    case HitKind::kNone:
    case HitKind::kLight:
      break;
  }
  return {};
}

}  // namespace tracer
