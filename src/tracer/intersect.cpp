// NearestHit and LightTransmission: brute-force scans over every object
// table in single precision, and their culled forms that the camera and
// light buffers allow. Both only read the scene. Each kind's two tests are
// in the kind's own file (tracer/kinds.h lists them); the drivers here visit
// the kinds in their order. The light test works up to four lights at once,
// one per lane of the same expressions. Every float expression is as the
// scans have always had it, so every picture stays the same bit for bit.
#include "tracer/intersect.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "tracer/camera_buffer.h"
#include "tracer/candidates.h"
#include "tracer/hit_tests.h"
#include "tracer/kinds.h"
#include "tracer/light_buffer.h"
#include "tracer/object_tables.h"
#include "tracer/shadow_scan.h"

namespace tracer {
namespace {

// Object i of a table (of `kind`) against the best hit so far: its test
// gets the best distance and, when it finds a nearer hit, gives its distance
// and face, which then become the best.
template <typename Record>
[[gnu::always_inline]] inline void TryObject(const Record& record, int i, HitKind kind, Vec3 o,
                                             Vec3 d, Hit& best) {
  float t = best.distance;
  int face = 0;
  if (Nearest(record, o, d, t, face)) {
    best.kind = kind;
    best.index = static_cast<std::int16_t>(i);
    best.face = static_cast<std::int16_t>(face);
    best.distance = t;
  }
}

// Every object of one kind in index order against the best hit so far. A
// kind may scan its table its own way (its NearestInTable, several objects
// at a time), with the same result.
template <typename K>
[[gnu::always_inline]] inline void NearestOfKind(const scene::Scene& scene, K k, Vec3 o, Vec3 d,
                                                 Hit& best) {
  const auto& table = TableOf(scene, k);
  if constexpr (requires { NearestInTable(table, std::int16_t{}, o, d, best); }) {
    NearestInTable(table, scene.counts.*K::count, o, d, best);
  } else {
    const int n = CountOf(scene, k);
    for (int i = 1; i <= n; ++i) TryObject(table[i], i, K::kind, o, d, best);
  }
}

// The objects a query's cells keep: one cell a light of a shadow query (see
// LightBuffer), or the camera ray's cell in every lane.
using FourCells = Candidates<kLightGroup>;

// The scan of LightTransmissions with the kinds the light buffer culls
// taken from the cells; false when the buffer cannot vouch for the query
// (nothing scanned: the caller scans in full).
bool CulledScan(const scene::Scene& scene, const LightBuffer& buffer, int firstLight,
                const Vec3* lightPositions, int lanes, ShadowSegments& s) {
  const LightBuffer::Objects& culled = buffer.Culled();
  // Tables that no longer match the build (a scene edited since) are not
  // culled; those that do hold the counts of the build.
  if (!culled.Matches(scene)) return false;
  FourCells c;
  if (lanes == 0 ||
      !buffer.Cells(firstLight, lightPositions, s.dx, s.dy, s.dz, s.a, lanes, c.cells)) {
    return false;
  }
  for (int l = lanes; l < kLightGroup; ++l) c.cells[l] = c.cells[0];
  c.words = culled.Words();
  c.Start();
  ScanShadowKinds(scene, &culled, &c, s);
  return true;
}

}  // namespace

// The solid kinds in the list's order, each table by index. A candidate
// replaces the best only when strictly nearer, so on an equal distance the
// earlier kind, and within a kind the lower index, wins.
Hit NearestHit(const scene::Scene& scene, Vec3 origin, Vec3 direction) {
  Hit best;
  scene::Kinds::ForEach([&](auto k) __attribute__((always_inline)) {
    if constexpr (scene::kIsSolid<typename decltype(k)::Record>) {
      NearestOfKind(scene, k, origin, direction, best);
    }
  });
  return best;
}

namespace {

// NearestHit with the kinds the camera buffer culls taken from its cell for
// the ray: an object left out has no hit for it, so the nearest hit and the
// winner among equals are those of the full search. False (nothing
// searched) when the buffer cannot vouch for the ray.
bool CulledNearestHit(const scene::Scene& scene, const CameraBuffer& buffer, Vec3 origin,
                      Vec3 direction, Hit& best) {
  const std::uint64_t* const cell = buffer.Cell(origin, direction);
  if (cell == nullptr) return false;
  const CameraBuffer::Objects& culled = buffer.Culled();
  // Tables that no longer match the build (a scene edited since) are not
  // culled; those that do hold the counts of the build.
  if (!culled.Matches(scene)) return false;
  const FourCells c{{cell, cell, cell, cell}, culled.Words(), cell[0]};
  scene::Kinds::ForEach([&](auto k) __attribute__((always_inline)) {
    using Record = typename decltype(k)::Record;
    if constexpr (!scene::kIsSolid<Record>) {
      return;
    } else if constexpr (Culls<Query::kCamera, Record>()) {
      const auto& table = TableOf(scene, k);
      c.ForEach(culled.First(k.kind), culled.Count(k.kind), [&](int i) {
        TryObject(table[i], i, k.kind, origin, direction, best);
        return true;
      });
    } else {
      NearestOfKind(scene, k, origin, direction, best);
    }
  });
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

// The solid kinds that cast shadows in the list's order, each table by
// index.
void LightTransmissions(const scene::Scene& scene, const LightBuffer* buffer, int firstLight,
                        Vec3 point, const Vec3* lightPositions, int count, float* factors) {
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
  s.a = DirectionSquared(s.dx, s.dy, s.dz);
  s.factor = Float4{1, 1, 1, 1};
  s.live = Int4{0, 1, 2, 3} < lanes;
  if (buffer == nullptr || !buffer->HasGrids() ||
      !CulledScan(scene, *buffer, firstLight, lightPositions, lanes, s)) {
    ScanShadowKinds<kLightGroup>(scene, nullptr, nullptr, s);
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
