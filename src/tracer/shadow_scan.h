// The drivers' walk over the kinds' tables in the program's order: each
// solid kind's table and count, and the shadow scan of a set of segments,
// every caster in full or the culled kinds' casters from the cells of the
// segments' lanes.
#pragma once

#include "scene/scene.h"
#include "tracer/candidates.h"
#include "tracer/hit_tests.h"
#include "tracer/kinds.h"
#include "tracer/object_cells.h"
#include "tracer/object_tables.h"

namespace tracer {

// The table of a solid kind, and its count.
template <typename K>
[[gnu::always_inline]] inline const auto& TableOf(const scene::Scene& scene, K) {
  return scene.*K::table;
}
template <typename K>
[[gnu::always_inline]] inline int CountOf(const scene::Scene& scene, K) {
  return RecordCount(scene.*K::table, scene.counts.*K::count);
}

// Every object of one kind in index order; false once no segment is left.
template <typename K, typename S>
[[gnu::always_inline]] inline bool CrossingsOfKind(const scene::Scene& scene, K k, S& s) {
  const auto& table = TableOf(scene, k);
  const int n = CountOf(scene, k);
  for (int i = 1; i <= n; ++i) {
    if (Crossings(s, table[i]) && !EndObject(s)) return false;
  }
  return true;
}

// Every kind that casts shadows, in order. With candidates (c, from the
// light buffer's cells, whose tables `culled` matches) the kinds the buffer
// culls test only the candidates: an object left out can make no crossing
// for any live lane, so every factor, and the object at which the scan ends,
// are those of the full scan. Without (c null) every object is tested.
template <int N, typename S>
[[gnu::always_inline]] inline void ScanShadowKinds(const scene::Scene& scene,
                                                   const ObjectCells<Query::kShadow>* culled,
                                                   const Candidates<N>* c, S& s) {
  scene::Kinds::AllOf([&](auto k) __attribute__((always_inline)) {
    using Record = typename decltype(k)::Record;
    if constexpr (!scene::kIsSolid<Record> || !kRules<Record>.castsShadow) {
      return true;
    } else if constexpr (Culls<Query::kShadow, Record>()) {
      if (c == nullptr) return CrossingsOfKind(scene, k, s);
      const auto& table = TableOf(scene, k);
      return c->ForEach(culled->First(k.kind), culled->Count(k.kind),
                        [&](int i) { return !Crossings(s, table[i]) || EndObject(s); });
    } else {
      return CrossingsOfKind(scene, k, s);
    }
  });
}

}  // namespace tracer
