// The shadows of a packet's hit points, one a lane, light by light: for each
// light the segments from the lit points towards it are scanned as
// LightTransmissions scans its lights' (the same kinds' tests, templates on
// their segments, in the same order), so each lane's factor is that of its
// point and light alone. With the light buffer the casters tested are those
// of the union of the lanes' cells, or every caster when the buffer cannot
// vouch for some lane. Each light's factors go straight to what uses them,
// the lighting of the same lanes.
#pragma once

#include "scene/scene.h"
#include "tracer/candidates.h"
#include "tracer/hit_tests.h"
#include "tracer/lanes.h"
#include "tracer/light_buffer.h"
#include "tracer/object_tables.h"
#include "tracer/shadow_scan.h"

namespace tracer {

// Which point each lane takes: its own where it is lit, else the first lit
// one's (such a lane is never live, and what it works is never read back).
template <typename L>
struct LitLanes {
  int from[L::kWidth] = {};
  typename L::I live{};
  bool any = false;  // some point is lit
};

template <typename L>
[[gnu::always_inline]] inline LitLanes<L> LitLanesOf(const bool* lit, int count) {
  LitLanes<L> lanes;
  int first = 0;
  while (first < count && !lit[first]) ++first;
  if (first == count) return lanes;
  lanes.any = true;
  for (int l = 0; l < L::kWidth; ++l) {
    const bool used = l < count && lit[l];
    lanes.from[l] = used ? l : first;
    lanes.live[l] = used ? -1 : 0;
  }
  return lanes;
}

// For every light l of the scene in table order, each(l, factor): the
// factor lane by lane of the segment from `point` towards light l (only the
// live lanes' factors mean anything).
template <typename L, typename Each>
[[gnu::always_inline]] inline void ShadowsOfLanes(const scene::Scene& scene,
                                                  const LightBuffer* buffer,
                                                  const Point3<typename L::F>& point,
                                                  typename L::I live, Each each) {
  using F = typename L::F;
  // The points stay for every light; the rest is set afresh for each.
  ShadowLanes<L, F> s;
  s.point = point;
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
    each(light, s.factor);
  }
}

}  // namespace tracer
