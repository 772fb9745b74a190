/*
 * Runs the packets' shadow scan on loose points and spreads its results into a table with a row
 * per point and a column per light. ShadowFactors cuts the points into groups no larger than the
 * lane path's width and passes each to the four- or eight-lane function. Both share one template,
 * which loads the points into lanes, starts the scan and stores each light's factors as the scan
 * reports them.
 */
#include "tracer/shadow_factors.h"

#include "tracer/lanes.h"
#include "tracer/shadow_lanes.h"

namespace tracer_test {
namespace {

using tracer::LightBuffer;
using tracer::Vec3;

// count must not exceed L::kWidth, as point i is read back from lane i. Forced inlining lets the
// eight-lane version compile under its caller's avx2 target.
template <typename L>
[[gnu::always_inline]] inline void FactorsOfLanes(const scene::Scene& scene,
                                                  const LightBuffer* buffer, const Vec3* points,
                                                  const bool* lit, int count,
                                                  float (*factors)[kTableLights]) {
  const tracer::LitLanes<L> lanes = tracer::LitLanesOf<L>(lit, count);
  if (!lanes.any) return;
  tracer::Point3<typename L::F> point;
  // Every lane is filled, even past count: with 3 points on four lanes, points[3] would lie
  // outside the group, so from[l] names the point to load.
  for (int l = 0; l < L::kWidth; ++l) {
    const Vec3 p = points[lanes.from[l]];
    point.x[l] = p.x;
    point.y[l] = p.y;
    point.z[l] = p.z;
  }
  tracer::ShadowsOfLanes<L>(scene, buffer, point, lanes.live, [&](int light, typename L::F factor) {
    // Lights are numbered from 1, so light 1 goes to column 0 and light 16 to the last; a higher
    // one would run past the row.
    if (light > kTableLights) return;
    for (int i = 0; i < count; ++i) {
      if (lit[i]) factors[i][light - 1] = factor[i];
    }
  });
}

void FactorsOfFour(const scene::Scene& scene, const LightBuffer* buffer, const Vec3* points,
                   const bool* lit, int count, float (*factors)[kTableLights]) {
  FactorsOfLanes<tracer::Lanes4>(scene, buffer, points, lit, count, factors);
}

#if defined(RETRORAY_HAS_LANES8)
// Everything it calls is inlined into it, as in the program's eight-lane code.
__attribute__((target("avx2"), flatten)) void FactorsOfEight(const scene::Scene& scene,
                                                             const LightBuffer* buffer,
                                                             const Vec3* points, const bool* lit,
                                                             int count,
                                                             float (*factors)[kTableLights]) {
  FactorsOfLanes<tracer::Lanes8>(scene, buffer, points, lit, count, factors);
}
#endif

}  // namespace

void ShadowFactors(const scene::Scene& scene, const LightBuffer* buffer, tracer::LanePath path,
                   const Vec3* points, const bool* lit, int count, float (*factors)[kTableLights]) {
  // The points a lane each, as many at a time as the path has lanes.
  const int width = static_cast<int>(path);
  for (int first = 0; first < count; first += width) {
    // The last group may be short: 6 points on four lanes go as 4 and 2.
    const int n = count - first < width ? count - first : width;
#if defined(RETRORAY_HAS_LANES8)
    if (path == tracer::LanePath::kEight) {
      FactorsOfEight(scene, buffer, points + first, lit + first, n, factors + first);
      continue;
    }
#endif
    FactorsOfFour(scene, buffer, points + first, lit + first, n, factors + first);
  }
}

}  // namespace tracer_test
