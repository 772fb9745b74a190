// PacketShadows: the factors of ShadowsOfLanes (shadow_lanes.h), light by
// light, into the points' table.
#include "tracer/packet_shadows.h"

#include "tracer/lanes.h"
#include "tracer/object_tables.h"
#include "tracer/shadow_lanes.h"

namespace tracer {
namespace {

// Works out how much of each light reaches the lit points of a packet. PacketShadows refuses
// scenes and paths it cannot serve before anything is written, then cuts the points into runs one
// lane width long, moving points, lit flags and factor rows on together. For each run the lit
// points are spread into lanes, and ShadowsOfLanes hands back one vector of factors per light,
// which is scattered into the rows of the lit points. Rows of unlit points keep whatever they
// held.
template <typename L>
[[gnu::always_inline]] inline void FactorsOfLanes(const scene::Scene& scene,
                                                  const LightBuffer* buffer, const Vec3* points,
                                                  const bool* lit, int count,
                                                  float (*factors)[kMaxPacketLights]) {
  const LitLanes<L> lanes = LitLanesOf<L>(lit, count);
  if (!lanes.any) return;
  Point3<typename L::F> point;
  for (int l = 0; l < L::kWidth; ++l) {
    const Vec3 p = points[lanes.from[l]];
    point.x[l] = p.x;
    point.y[l] = p.y;
    point.z[l] = p.z;
  }
  ShadowsOfLanes<L>(scene, buffer, point, lanes.live, [&](int light, typename L::F factor) {
    for (int i = 0; i < count; ++i) {
      // Lane i must carry point i wherever lit[i] is set, since the factor is read back by the
      // point's own index. Lights count from 1, so light 1 fills column 0.
      if (lit[i]) factors[i][light - 1] = factor[i];
    }
  });
}

void ShadowsOfFour(const scene::Scene& scene, const LightBuffer* buffer, const Vec3* points,
                   const bool* lit, int count, float (*factors)[kMaxPacketLights]) {
  FactorsOfLanes<Lanes4>(scene, buffer, points, lit, count, factors);
}

#if defined(RETRORAY_HAS_LANES8)
// Everything it calls is inlined into it, as with the hits (packet_hit.cpp).
__attribute__((target("avx2"), flatten)) void ShadowsOfEight(const scene::Scene& scene,
                                                             const LightBuffer* buffer,
                                                             const Vec3* points, const bool* lit,
                                                             int count,
                                                             float (*factors)[kMaxPacketLights]) {
  FactorsOfLanes<Lanes8>(scene, buffer, points, lit, count, factors);
}
#endif

}  // namespace

bool PacketShadows(const scene::Scene& scene, const LightBuffer* buffer, LanePath path,
                   const Vec3* points, const bool* lit, int count,
                   float (*factors)[kMaxPacketLights]) {
  // This bound keeps column light - 1 inside a row of factors.
  if (RecordCount(scene.lights, scene.counts.lightCount) > kMaxPacketLights) return false;
  if (path == LanePath::kOne || !CanRunLanes(path)) return false;
  const int width = static_cast<int>(path);
  for (int first = 0; first < count; first += width) {
    // With 6 points on four lanes, the runs start at 0 and 4 and hold 4 and 2 points.
    const int n = count - first < width ? count - first : width;
#if defined(RETRORAY_HAS_LANES8)
    if (path == LanePath::kEight) {
      ShadowsOfEight(scene, buffer, points + first, lit + first, n, factors + first);
      continue;
    }
#endif
    // Only kFour gets here: without the eight-lane code CanRunLanes has already refused kEight.
    ShadowsOfFour(scene, buffer, points + first, lit + first, n, factors + first);
  }
  return true;
}

}  // namespace tracer
