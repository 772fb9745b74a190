// CameraBuffer: the directions around the camera split into cells, each
// holding the objects a ray from the camera in those directions can hit, so
// the camera rays' nearest-hit search tests only those.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "scene/scene.h"
#include "tracer/direction_cells.h"
#include "tracer/float4.h"
#include "tracer/lanes.h"
#include "tracer/object_cells.h"
#include "tracer/vec3.h"

namespace tracer {

// One cube of cells (see cells::CellOf) about the camera's position. A cell
// holds a bitset of the objects of the kinds whose rules let the camera
// buffer cull them (in the list's order, each by index: see ObjectCells)
// whose hit a ray from the camera in that cell's directions can find.
// An object whose bit is clear has no hit for the ray at all, so leaving it
// out changes neither the nearest hit nor which of equally near hits wins.
// The kinds whose rules keep them out of the buffer (unbounded, or with a
// test that loses its accuracy on some rays, so that no margin bounds where
// a hit can lie: each kind's file says which) are always tested.
//
// Built once per render from the scene and the camera, before any thread
// traces; read only afterwards.
class CameraBuffer {
 public:
  // Directions within this of unit length (d.d within it of 1) are vouched for.
  static constexpr float kUnitSlack = 0x1p-20f;

  struct Options {
    // 1 widens every object by its proven margin; tests pass 0 to show that
    // the margin is needed.
    double marginScale = 1;
    // Scenes whose objects weigh less (each kind's KindRules::weight) get
    // no grid: a ray's lookup costs about what their tests do.
    int minObjectsWeight = 12;
  };

  // No grid: every ray is searched in full.
  CameraBuffer() = default;
  CameraBuffer(const scene::Scene& scene, Vec3 origin) : CameraBuffer(scene, origin, Options{}) {}
  CameraBuffer(const scene::Scene& scene, Vec3 origin, Options options);

  using Objects = ObjectCells<Query::kCamera>;
  // The objects it culls, one bit each, and the cells' words.
  const Objects& Culled() const { return objects_; }
  // False when there is no grid: every ray is searched in full.
  bool HasGrid() const { return objects_.HasCells(); }

  // The cell (Words() words) of the ray from origin along direction; null
  // when the grid cannot vouch for it: no grid, another origin, or a
  // direction not of unit length (within 2^-20) or with a component that is
  // not 0 and below 2^-40.
  const std::uint64_t* Cell(Vec3 origin, Vec3 direction) const;
  // The same for the directions (dx, dy, dz) of every lane of L at once:
  // cells[l] is Cell of lane l's direction, or false, with cells left unset,
  // when Cell would give null for some lane. Inline, so that a packet's lanes
  // stay in their registers.
  template <typename L>
  bool Cells(Vec3 origin, typename L::F dx, typename L::F dy, typename L::F dz,
             const std::uint64_t** cells) const {
    if (!objects_.HasCells() || std::memcmp(&origin, &origin_, sizeof(Vec3)) != 0) return false;
    // Cell's tests, lane by lane: |d.d - 1| within the slack (NaN fails),
    // each component 0 or of a size whose products stay normal.
    using F = typename L::F;
    using I = typename L::I;
    const F offLength = (dx * dx + dy * dy + dz * dz) - 1;
    const F off = reinterpret_cast<F>(reinterpret_cast<I>(offLength) & 0x7fffffff);
    const I good = (off <= kUnitSlack) & Objects::Fits(dx) & Objects::Fits(dy) & Objects::Fits(dz);
    if (L::Bits(good) != (1 << L::kWidth) - 1) return false;
    const I cell = cells::CellsOfLanes<F, I>(dx, dy, dz);
    objects_.CellsOf<L::kWidth>(0, cell, cells);
    return true;
  }

  // The bounding ball of object `bit` widened by its margin, as the build
  // took it from this scene; radius infinite for one kept in every cell.
  Ball WidenedBound(const scene::Scene& scene, int bit) const;
  bool Keeps(int cell, int bit) const;

 private:
  double marginScale_ = 1;
  Vec3 origin_;
  Objects objects_;  // one grid
};

}  // namespace tracer
