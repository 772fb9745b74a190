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
#include "tracer/hit_tests.h"
#include "tracer/kinds.h"
#include "tracer/light_buffer.h"
#include "tracer/object_tables.h"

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

// The table of a solid kind, and its count.
template <typename K>
[[gnu::always_inline]] inline const auto& TableOf(const scene::Scene& scene, K) {
  return scene.*K::table;
}
template <typename K>
[[gnu::always_inline]] inline int CountOf(const scene::Scene& scene, K) {
  return RecordCount(scene.*K::table, scene.counts.*K::count);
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

// Every object of one kind in index order; false once no light is left.
template <typename K, typename S>
[[gnu::always_inline]] inline bool CrossingsOfKind(const scene::Scene& scene, K k, S& s) {
  const auto& table = TableOf(scene, k);
  const int n = CountOf(scene, k);
  for (int i = 1; i <= n; ++i) {
    if (Crossings(s, table[i]) && !EndObject(s)) return false;
  }
  return true;
}

// The casters a query's cells keep: the union of the lanes' bitsets (see
// LightBuffer), all four pointers set (a lane beyond the lights repeats the
// first), so a word is four loads and three ORs.
struct Candidates {
  const std::uint64_t* cells[kLightGroup];
  int words = 0;
  std::uint64_t first = 0;  // word 0 of the union, made once

  // test(i) for each object i (from 1) of the n whose bits start at
  // firstBit and are set in some lane's cell, in index order; false as soon
  // as a test returns false.
  template <typename Test>
  bool ForEach(int firstBit, int n, Test test) const {
    if (n == 0) return true;
    if (words == 1) {
      // All the casters in one word (firstBit + n <= 64).
      std::uint64_t word = first >> firstBit;
      if (n < 64) word &= (std::uint64_t{1} << n) - 1;
      for (; word != 0; word &= word - 1) {
        if (!test(std::countr_zero(word) + 1)) return false;
      }
      return true;
    }
    const int end = firstBit + n;
    for (int bit = firstBit; bit < end;) {
      const int w = bit / 64;
      std::uint64_t word = cells[0][w] | cells[1][w] | cells[2][w] | cells[3][w];
      word &= ~std::uint64_t{0} << (bit % 64);
      const int wordEnd = (w + 1) * 64;
      if (end < wordEnd) word &= ~(~std::uint64_t{0} << (end % 64));
      for (; word != 0; word &= word - 1) {
        if (!test(w * 64 + std::countr_zero(word) - firstBit + 1)) return false;
      }
      bit = wordEnd;
    }
    return true;
  }
};

// CrossingsOfKind over the candidates alone. An object left out can make no
// crossing for any live lane, so every factor, and the object at which the
// scan ends, are those of the full scan.
template <typename Record>
bool CulledOfKind(const std::vector<Record>& table, int firstBit, int n, const Candidates& c,
                  ShadowSegments& s) {
  return c.ForEach(firstBit, n, [&](int i) { return !Crossings(s, table[i]) || EndObject(s); });
}

// The scan of LightTransmissions with the kinds the light buffer culls
// taken from the cells; false when the buffer cannot vouch for the query
// (nothing scanned: the caller scans in full).
bool CulledScan(const scene::Scene& scene, const LightBuffer& buffer, int firstLight,
                const Vec3* lightPositions, int lanes, ShadowSegments& s) {
  const LightBuffer::Objects& culled = buffer.Culled();
  // Tables that no longer match the build (a scene edited since) are not
  // culled; those that do hold the counts of the build.
  if (!culled.Matches(scene)) return false;
  Candidates c;
  if (lanes == 0 ||
      !buffer.Cells(firstLight, lightPositions, s.dx, s.dy, s.dz, s.a, lanes, c.cells)) {
    return false;
  }
  for (int l = lanes; l < kLightGroup; ++l) c.cells[l] = c.cells[0];
  c.words = culled.Words();
  c.first = c.cells[0][0] | c.cells[1][0] | c.cells[2][0] | c.cells[3][0];
  scene::Kinds::AllOf([&](auto k) __attribute__((always_inline)) {
    using Record = typename decltype(k)::Record;
    if constexpr (!scene::kIsSolid<Record> || !kRules<Record>.castsShadow) {
      return true;
    } else if constexpr (Culls<Query::kShadow, Record>()) {
      return CulledOfKind(TableOf(scene, k), culled.First(k.kind), culled.Count(k.kind), c, s);
    } else {
      return CrossingsOfKind(scene, k, s);
    }
  });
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
  const Candidates c{{cell, cell, cell, cell}, culled.Words(), cell[0]};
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
    scene::Kinds::AllOf([&](auto k) __attribute__((always_inline)) {
      using Record = typename decltype(k)::Record;
      if constexpr (scene::kIsSolid<Record> && kRules<Record>.castsShadow) {
        return CrossingsOfKind(scene, k, s);
      } else {
        return true;
      }
    });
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
