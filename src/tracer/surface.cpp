// Surface sampling: each kind gives the normal and the texture coordinates
// (in its own file), then the steps every kind shares: the base colour, the
// bump tilt and the lighting factors.
#include "tracer/surface.h"

#include <array>
#include <cstddef>

#include "tracer/angles.h"
#include "tracer/kinds.h"
#include "tracer/object_tables.h"
#include "tracer/texture.h"

namespace tracer {
namespace {

// Upright objects: v runs 0..64 from the base to the top.
constexpr float kHeightTexels = 64;

// Where along the height of an upright object the point lies, in texels. A
// zero height has no extent to measure: the whole object then lies at v = 0.
float HeightCoordinate(float pointY, float baseY, float height) {
  if (height == 0) return 0;
  return (pointY - baseY) / height * kHeightTexels;
}

}  // namespace

void TextureAndBump(const TraceInputs& in, const scene::SurfaceProps& props, float bumpU,
                    float bumpV, SurfaceSample& sample) {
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
}

void AxialCoordinates(const scene::SurfaceProps& props, Vec3 basePosition, float height, Vec3 point,
                      SurfaceSample& sample) {
  if (!NeedsCoordinates(props)) return;
  sample.u = BinaryAngleOf(-sample.normal.x, sample.normal.z);
  sample.v = HeightCoordinate(point.y, basePosition.y, height);
}

namespace {

using Sampler = void (*)(const TraceInputs&, const Hit&, Vec3&, Vec3, SurfaceSample&);

void NoSurface(const TraceInputs&, const Hit&, Vec3&, Vec3, SurfaceSample& sample) { sample = {}; }

template <typename K>
void SampleOfKind(const TraceInputs& in, const Hit& hit, Vec3& point, Vec3 direction,
                  SurfaceSample& sample) {
  Sample(in, (in.scene.*K::table)[hit.index], hit.face, point, direction, sample);
}

// Each solid kind's sample by its ObjectKind; nothing for kNone and the light.
constexpr auto kSamplers = [] {
  std::array<Sampler, scene::Kinds::size + 1> samplers{};
  samplers.fill(NoSurface);
  scene::Kinds::ForEach([&](auto k) {
    if constexpr (scene::kIsSolid<typename decltype(k)::Record>) {
      samplers[static_cast<std::size_t>(k.kind)] = SampleOfKind<decltype(k)>;
    }
  });
  return samplers;
}();

}  // namespace

void SampleSurface(const TraceInputs& in, const Hit& hit, Vec3& point, Vec3 direction,
                   SurfaceSample& sample) {
  const auto kind = static_cast<std::size_t>(hit.kind);
  (kind < kSamplers.size() ? kSamplers[kind] : NoSurface)(in, hit, point, direction, sample);
}

}  // namespace tracer
