// NearestHits: the kinds in the program's order, each object tested once for
// every lane of the packet by its kind's lane test (NearestLanes, in the
// kind's own file). A lane's best hit changes exactly where the one ray's
// search would change it, so each lane ends with that ray's hit, the winner
// among equals included.
//
// With the camera buffer, the objects tested are those of the union of the
// lanes' cells: an object outside a lane's cell has no hit for that lane,
// so testing it changes nothing there. A lane whose cell the buffer cannot
// vouch for makes the whole packet search in full.
#include "tracer/packet_hit.h"

#include <bit>
#include <cstdlib>
#include <cstring>
// The C library's header is C: its `_Bool` is no C++ type to clang, whose
// builds (the fuzz targets') ask the compiler's way instead.
#if defined(__GLIBC__) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define RETRORAY_GLIBC_CPU_FEATURES 1
#endif

#include "tracer/camera_buffer.h"
#include "tracer/candidates.h"
#include "tracer/kinds.h"
#include "tracer/lanes.h"
#include "tracer/object_tables.h"
#include "tracer/vec_math.h"

namespace tracer {
namespace {

// Every object of one kind in index order.
template <typename L, typename P, typename K>
[[gnu::always_inline]] inline void AllOfKind(const scene::Scene& scene, K,
                                             const RayLanes<L, P>& rays, HitLanes<L>& best) {
  const auto& table = scene.*K::table;
  const int n = RecordCount(table, scene.counts.*K::count);
  for (int i = 1; i <= n; ++i) NearestLanes(table[i], i, rays, best);
}

// The culled kinds' objects in the union of the lanes' cells, in index
// order.
template <typename L, typename K>
[[gnu::always_inline]] inline void CellsOfKind(const scene::Scene& scene, K k,
                                               const CameraBuffer::Objects& culled,
                                               const Candidates<L::kWidth>& c,
                                               const RayLanes<L>& rays, HitLanes<L>& best) {
  const auto& table = scene.*K::table;
  c.ForEach(culled.First(k.kind), culled.Count(k.kind), [&](int i) {
    NearestLanes(table[i], i, rays, best);
    return true;
  });
}

// The directions of the first count rays into the lanes (the lanes beyond
// repeat the first's), each normalised there first where `unit` is given
// (NormalizeVec3's roundings lane by lane) and written to unit[l].
template <typename L, typename P>
[[gnu::always_inline]] inline void TakeDirections(RayLanes<L, P>& rays, const Vec3* directions,
                                                  int count, Vec3* unit) {
  if (count == L::kWidth) {
    const Point3<typename L::F> d = Vec3Lanes<L>(directions);
    rays.dx = d.x;
    rays.dy = d.y;
    rays.dz = d.z;
    rays.live = ~typename L::I{};
  } else {
    typename L::I lane{};
    for (int l = 0; l < L::kWidth; ++l) {
      const Vec3 d = directions[l < count ? l : 0];
      rays.dx[l] = d.x;
      rays.dy[l] = d.y;
      rays.dz[l] = d.z;
      lane[l] = l;
    }
    rays.live = lane < count;
  }
  if (unit == nullptr) return;
  Point3<typename L::F> v{rays.dx, rays.dy, rays.dz};
  NormalizeLanes<L>(v);
  rays.dx = v.x;
  rays.dy = v.y;
  rays.dz = v.z;
  for (int l = 0; l < count; ++l) unit[l] = {v.x[l], v.y[l], v.z[l]};
}

template <typename L>
[[gnu::always_inline]] inline void PacketHits(const scene::Scene& scene, const CameraBuffer* buffer,
                                              Vec3 origin, const Vec3* directions, int count,
                                              Hit* hits, Vec3* unit) {
  RayLanes<L> rays;
  rays.origin = origin;
  TakeDirections(rays, directions, count, unit);

  // The lanes' cells, when the buffer vouches for every one; the lanes
  // beyond the rays repeat the first's.
  Candidates<L::kWidth> cells;
  bool culled = buffer != nullptr && buffer->HasGrid() && buffer->Culled().Matches(scene);
  culled = culled && buffer->Cells<L>(origin, rays.dx, rays.dy, rays.dz, cells.cells);
  if (culled) {
    cells.words = buffer->Culled().Words();
    cells.Start();
  }

  HitLanes<L> best;
  scene::Kinds::ForEach([&](auto k) __attribute__((always_inline)) {
    using Record = typename decltype(k)::Record;
    if constexpr (!scene::kIsSolid<Record>) {
      return;
    } else if constexpr (Culls<Query::kCamera, Record>()) {
      if (culled) {
        CellsOfKind(scene, k, buffer->Culled(), cells, rays, best);
      } else {
        AllOfKind(scene, k, rays, best);
      }
    } else {
      AllOfKind(scene, k, rays, best);
    }
  });
  best.Give(hits, count);
}

// The same for rays from an origin a lane, every object tested (the camera
// buffer serves the camera's position alone).
template <typename L>
[[gnu::always_inline]] inline void PacketHitsFrom(const scene::Scene& scene, const Vec3* origins,
                                                  const Vec3* directions, int count, Hit* hits,
                                                  Vec3* unit) {
  RayLanes<L, typename L::F> rays;
  if (count == L::kWidth) {
    rays.origin = Vec3Lanes<L>(origins);
  } else {
    for (int l = 0; l < L::kWidth; ++l) {
      const Vec3 o = origins[l < count ? l : 0];
      rays.origin.x[l] = o.x;
      rays.origin.y[l] = o.y;
      rays.origin.z[l] = o.z;
    }
  }
  TakeDirections(rays, directions, count, unit);
  HitLanes<L> best;
  scene::Kinds::ForEach([&](auto k) __attribute__((always_inline)) {
    if constexpr (scene::kIsSolid<typename decltype(k)::Record>) AllOfKind(scene, k, rays, best);
  });
  best.Give(hits, count);
}

void HitsOfFour(const scene::Scene& scene, const CameraBuffer* buffer, Vec3 origin,
                const Vec3* directions, int count, Hit* hits, Vec3* unit) {
  PacketHits<Lanes4>(scene, buffer, origin, directions, count, hits, unit);
}

void HitsFromOfFour(const scene::Scene& scene, const Vec3* origins, const Vec3* directions,
                    int count, Hit* hits, Vec3* unit) {
  PacketHitsFrom<Lanes4>(scene, origins, directions, count, hits, unit);
}

#if defined(RETRORAY_HAS_LANES8)
// Everything these call is inlined into them, so the AVX2 instructions stay
// inside them and run only where the processor has them. No fused
// multiply-add: AVX2 alone does not enable it.
__attribute__((target("avx2"), flatten)) void HitsFromOfEight(const scene::Scene& scene,
                                                              const Vec3* origins,
                                                              const Vec3* directions, int count,
                                                              Hit* hits, Vec3* unit) {
  PacketHitsFrom<Lanes8>(scene, origins, directions, count, hits, unit);
}

__attribute__((target("avx2"), flatten)) void HitsOfEight(const scene::Scene& scene,
                                                          const CameraBuffer* buffer, Vec3 origin,
                                                          const Vec3* directions, int count,
                                                          Hit* hits, Vec3* unit) {
  PacketHits<Lanes8>(scene, buffer, origin, directions, count, hits, unit);
}
#endif

LanePath ChooseLanePath() {
#if defined(__wasm__) && !defined(__wasm_simd128__)
  // WebAssembly built without its SIMD would work four lanes one at a time:
  // the one-ray search is quicker there.
  LanePath path = LanePath::kOne;
#else
  LanePath path = CanRunLanes(LanePath::kEight) ? LanePath::kEight : LanePath::kFour;
#endif
  // A test's or a measurement's choice; one the processor cannot run, or
  // any other text, leaves the widest.
  if (const char* asked = std::getenv("RETRORAY_LANES")) {
    for (const LanePath p : {LanePath::kOne, LanePath::kFour, LanePath::kEight}) {
      if (std::strcmp(asked, p == LanePath::kOne    ? "1"
                             : p == LanePath::kFour ? "4"
                                                    : "8") == 0 &&
          CanRunLanes(p)) {
        path = p;
      }
    }
  }
  return path;
}

}  // namespace

bool CanRunLanes(LanePath path) {
  if (path != LanePath::kEight) return true;
#if defined(RETRORAY_HAS_LANES8) && defined(RETRORAY_GLIBC_CPU_FEATURES)
  // What the C library found out about the processor as the program was
  // loaded (usable: the system saves the wide registers too). The
  // compiler's own check would ask the processor again, a dozen questions
  // that a virtual machine answers slowly (several microseconds each, a
  // tenth of a millisecond of every start here). Asked once: the lanes ask
  // at every step.
  static const bool usable = CPU_FEATURE_ACTIVE(AVX2);
  return usable;
#elif defined(RETRORAY_HAS_LANES8)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

LanePath DefaultLanePath() {
  static const LanePath path = ChooseLanePath();
  return path;
}

namespace {

// The fewest rays a search takes in lanes: one or two take the one-ray
// search each, which works four spheres at a time and costs less than a
// pass of the lanes over every object (measured on the benchmark scene,
// whose mirrors send on a ray or two of a packet at a time).
constexpr int kFewestInLanes = 3;

// The one-ray path's unit direction of ray `i`: normalised into unit[i]
// where asked for, else the direction itself.
Vec3 OneDirection(const Vec3* directions, int i, Vec3* unit) {
  if (unit == nullptr) return directions[i];
  unit[i] = directions[i];
  NormalizeVec3(unit[i]);
  return unit[i];
}

}  // namespace

void NearestHits(const scene::Scene& scene, const CameraBuffer* buffer, LanePath path, Vec3 origin,
                 const Vec3* directions, int count, Hit* hits, Vec3* unit) {
  if (!CanRunLanes(path) || count < kFewestInLanes) path = LanePath::kOne;
#if defined(RETRORAY_HAS_LANES8)
  // A packet's rays in one pass of the lanes, the usual case, straight away.
  if (path == LanePath::kEight && count <= 8) {
    HitsOfEight(scene, buffer, origin, directions, count, hits, unit);
    return;
  }
#endif
  const int width = static_cast<int>(path);
  for (int first = 0; first < count; first += width) {
    const int n = count - first < width ? count - first : width;
    Vec3* const units = unit != nullptr ? unit + first : nullptr;
    switch (path) {
      case LanePath::kOne:
        hits[first] = NearestHit(scene, buffer, origin, OneDirection(directions, first, unit));
        break;
      case LanePath::kFour:
        HitsOfFour(scene, buffer, origin, directions + first, n, hits + first, units);
        break;
      case LanePath::kEight:
#if defined(RETRORAY_HAS_LANES8)
        HitsOfEight(scene, buffer, origin, directions + first, n, hits + first, units);
#endif
        break;
    }
  }
}

void NearestHitsFrom(const scene::Scene& scene, LanePath path, const Vec3* origins,
                     const Vec3* directions, int count, Hit* hits, Vec3* unit) {
  if (!CanRunLanes(path) || count < kFewestInLanes) path = LanePath::kOne;
#if defined(RETRORAY_HAS_LANES8)
  if (path == LanePath::kEight && count <= 8) {
    HitsFromOfEight(scene, origins, directions, count, hits, unit);
    return;
  }
#endif
  const int width = static_cast<int>(path);
  for (int first = 0; first < count; first += width) {
    const int n = count - first < width ? count - first : width;
    Vec3* const units = unit != nullptr ? unit + first : nullptr;
    switch (path) {
      case LanePath::kOne:
        hits[first] = NearestHit(scene, origins[first], OneDirection(directions, first, unit));
        break;
      case LanePath::kFour:
        HitsFromOfFour(scene, origins + first, directions + first, n, hits + first, units);
        break;
      case LanePath::kEight:
#if defined(RETRORAY_HAS_LANES8)
        HitsFromOfEight(scene, origins + first, directions + first, n, hits + first, units);
#endif
        break;
    }
  }
}

}  // namespace tracer
