// Surface sampling: what the surface that a ray hit looks like at the hit
// point, by the rules of each object kind.
#pragma once

#include <array>
#include <cstdint>

#include "tracer/intersect.h"
#include "tracer/trace.h"
#include "tracer/vec3.h"

namespace tracer {

struct SurfaceSample {
  Vec3 normal;         // for lighting and mirroring; bump-tilted where the object has a bumpity
  float u = 0, v = 0;  // texture coordinates in texels (worked out only where a kind needs them)
  std::array<std::int16_t, 3> baseColor{};  // the object's color or its texture sample
  float bumpity = 0;
  float transmission = 0;  // 1 - opacity
  float reflectivity = 0;
  float specularExponent = 0;
  float specularStrength = 0;
};

// Whether the object needs u and v at all (a texture or a bump map).
inline bool NeedsCoordinates(const scene::SurfaceProps& props) {
  return props.textureSlot > 0 || props.bumpity > 0;
}
// The texture sample and the bump tilt of FinishSample, for an object that
// has either.
void TextureAndBump(const TraceInputs& in, const scene::SurfaceProps& props, float bumpU,
                    float bumpV, SurfaceSample& sample);
// What every kind's sample shares once its normal and u, v are known: the
// base colour (the object's colour or its texture), the bump tilt at (bumpU,
// bumpV), and the lighting factors. Inline, so that the plain colour most
// objects have costs no call, nor the bump coordinates a kind passes.
inline void FinishSample(const TraceInputs& in, const scene::SurfaceProps& props, float bumpU,
                         float bumpV, SurfaceSample& sample) {
  sample.baseColor = props.color;
  if (NeedsCoordinates(props)) TextureAndBump(in, props, bumpU, bumpV, sample);
  sample.bumpity = props.bumpity;
  sample.transmission = 1 - props.opacity;
  sample.reflectivity = props.reflectivity;
  sample.specularExponent = props.specularExponent;
  sample.specularStrength = props.specularStrength;
}
// A flat surface textured in world x and z, one texel per unit, whatever its
// orientation.
inline void FlatSample(const TraceInputs& in, const scene::SurfaceProps& props, Vec3 normal,
                       Vec3 point, SurfaceSample& sample) {
  sample = {};
  sample.normal = normal;
  sample.u = point.x;
  sample.v = point.z;
  FinishSample(in, props, point.x, point.z, sample);
}
// An upright object (about a vertical axis through its base disc), once the
// normal is known: u the azimuth of the normal about the y axis (191 on a
// cap, whose normal has no x or z part), v the height above the base, 0..64
// from the base to the top.
void AxialCoordinates(const scene::SurfaceProps& props, Vec3 basePosition, float height, Vec3 point,
                      SurfaceSample& sample);

// The sample of the surface named by hit (from NearestHit) at point, for a ray
// of unit direction, into `sample`. In/out: a kind may move point exactly
// onto the face hit.
void SampleSurface(const TraceInputs& in, const Hit& hit, Vec3& point, Vec3 direction,
                   SurfaceSample& sample);

}  // namespace tracer
