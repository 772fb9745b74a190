// PacketShadows: for each light, the segments from the lit points of the
// packet, one a lane, scanned as LightTransmissions scans its lights' (the
// same kinds' tests, templates on their segments, in the same order), so
// each lane's factor is that of its point and light alone. With the light
// buffer the casters tested are those of the union of the lanes' cells, or
// every caster when the buffer cannot vouch for some lane.
#include "tracer/packet_shadows.h"

#include "tracer/candidates.h"
#include "tracer/hit_tests.h"
#include "tracer/lanes.h"
#include "tracer/light_buffer.h"
#include "tracer/object_tables.h"
#include "tracer/shadow_scan.h"

namespace tracer {
namespace {

template <typename L>
[[gnu::always_inline]] inline void ShadowsOfLanes(const scene::Scene& scene,
                                                  const LightBuffer* buffer, const Vec3* points,
                                                  const bool* lit, int count,
                                                  float (*factors)[kMaxPacketLights]) {
  using F = typename L::F;
  int first = 0;
  while (first < count && !lit[first]) ++first;
  if (first == count) return;
  // The lanes without a lit point repeat the first lit one's and are never
  // live.
  // The points stay for every light; the rest is set afresh for each.
  ShadowLanes<L, F> s;
  typename L::I live{};
  for (int l = 0; l < L::kWidth; ++l) {
    const bool used = l < count && lit[l];
    const Vec3 p = points[used ? l : first];
    s.point.x[l] = p.x;
    s.point.y[l] = p.y;
    s.point.z[l] = p.z;
    live[l] = used ? -1 : 0;
  }
  const bool culling = buffer != nullptr && buffer->HasGrids() && buffer->Culled().Matches(scene);
  const int lights = RecordCount(scene.lights, scene.counts.lightCount);
  for (int light = 1; light <= lights; ++light) {
    const Vec3 q = scene.lights[light].position;
    // As LightTransmissions has each lane: d = light - point, a = d.d.
    s.dx = q.x - s.point.x;
    s.dy = q.y - s.point.y;
    s.dz = q.z - s.point.z;
    s.a = s.dx * s.dx + s.dy * s.dy + s.dz * s.dz;
    s.factor = F{} + 1;
    s.live = live;
    Candidates<L::kWidth> c;
    const bool culled =
        culling && buffer->CellsTowards<L>(light, q, s.dx, s.dy, s.dz, s.a, c.cells);
    if (culled) {
      c.words = buffer->Culled().Words();
      c.Start();
      ScanShadowKinds(scene, &buffer->Culled(), &c, s);
    } else {
      ScanShadowKinds<L::kWidth>(scene, nullptr, nullptr, s);
    }
    for (int i = 0; i < count; ++i) {
      if (lit[i]) factors[i][light - 1] = s.factor[i];
    }
  }
}

void ShadowsOfFour(const scene::Scene& scene, const LightBuffer* buffer, const Vec3* points,
                   const bool* lit, int count, float (*factors)[kMaxPacketLights]) {
  ShadowsOfLanes<Lanes4>(scene, buffer, points, lit, count, factors);
}

#if defined(RETRORAY_HAS_LANES8)
// Everything it calls is inlined into it, as with the hits (packet_hit.cpp).
__attribute__((target("avx2"), flatten)) void ShadowsOfEight(const scene::Scene& scene,
                                                             const LightBuffer* buffer,
                                                             const Vec3* points, const bool* lit,
                                                             int count,
                                                             float (*factors)[kMaxPacketLights]) {
  ShadowsOfLanes<Lanes8>(scene, buffer, points, lit, count, factors);
}
#endif

}  // namespace

bool PacketShadows(const scene::Scene& scene, const LightBuffer* buffer, LanePath path,
                   const Vec3* points, const bool* lit, int count,
                   float (*factors)[kMaxPacketLights]) {
  if (RecordCount(scene.lights, scene.counts.lightCount) > kMaxPacketLights) return false;
  if (path == LanePath::kOne || !CanRunLanes(path)) return false;
  const int width = static_cast<int>(path);
  for (int first = 0; first < count; first += width) {
    const int n = count - first < width ? count - first : width;
#if defined(RETRORAY_HAS_LANES8)
    if (path == LanePath::kEight) {
      ShadowsOfEight(scene, buffer, points + first, lit + first, n, factors + first);
      continue;
    }
#endif
    ShadowsOfFour(scene, buffer, points + first, lit + first, n, factors + first);
  }
  return true;
}

}  // namespace tracer
