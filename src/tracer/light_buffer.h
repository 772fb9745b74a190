// LightBuffer: for every light, the directions around it split into cells,
// each cell holding the objects a shadow segment in those directions can
// cross, so the shadow scan tests only those.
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

// A cube around each light, each face split into kCellsPerSide x
// kCellsPerSide cells. A cell holds a bitset of the shadow casters (the
// kinds whose rules let the light buffer cull them, in the list's order,
// each in index order: see ObjectCells) with a bit set for every one whose crossing a segment from
// a point towards the light in that cell's directions can count. A caster whose bit is clear in the
// cells of all the segments of a query makes no crossing for any of them, so leaving it out of the
// scan changes no factor and no early stop. The kinds whose rules keep them out (unbounded ones)
// are always tested.
//
// Built once per render from the scene, before any thread traces; read only
// afterwards. A scene edited after the build needs a new buffer.
class LightBuffer {
 public:
  static constexpr int kCellsPerSide = cells::kPerSide;
  static constexpr int kCellsPerFace = cells::kPerFace;
  static constexpr int kCells = cells::kCount;

  struct Options {
    // 1 widens every caster by its proven margin; tests pass 0 to show that
    // the margin is needed.
    double marginScale = 1;
    // Scenes whose casters weigh less (each kind's KindRules::weight) get no
    // grid: a query's lookup costs about what their full scan does.
    int minCastersWeight = 12;
  };

  // No grid at all: every query falls back to the full scan.
  LightBuffer() = default;
  explicit LightBuffer(const scene::Scene& scene) : LightBuffer(scene, Options{}) {}
  LightBuffer(const scene::Scene& scene, Options options);

  using Objects = ObjectCells<Query::kShadow>;
  // The casters it culls, one bit each, and the cells' words.
  const Objects& Culled() const { return objects_; }
  // False when no light has a grid: every query falls back.
  bool HasGrids() const { return objects_.HasCells(); }

  // The cells of the segments d[l] = lightPositions[l] - point (lane l of
  // dx, dy, dz; lanes from count on are ignored), |d[l]|^2 computed as lane
  // l of squared, to the lights firstLight + l (table index, from 1):
  // cells[l] points at the cell's Words() words. False, with cells left
  // unset, when the grid cannot vouch for every lane: no grid for that
  // light, a light that has moved since the build, or a segment outside the
  // bounds the margins were proven for.
  bool Cells(int firstLight, const Vec3* lightPositions, Float4 dx, Float4 dy, Float4 dz,
             Float4 squared, int count, const std::uint64_t** cells) const;
  // The same for the segments of every lane of L, from several points,
  // lane l's towards the one light `light` at `position`. Inline, so that
  // the packets' lanes stay in their registers.
  template <typename L>
  bool CellsTowards(int light, Vec3 position, typename L::F dx, typename L::F dy, typename L::F dz,
                    typename L::F squared, const std::uint64_t** cells) const {
    if (light < 1 || light >= static_cast<int>(lights_.size()) || !BuiltFor(light, position)) {
      return false;
    }
    // As Cells tests each lane.
    const typename L::I good = (squared <= maxSquaredLength_) & Objects::Fits(dx) &
                               Objects::Fits(dy) & Objects::Fits(dz) &
                               ((dx != 0) | (dy != 0) | (dz != 0));
    if (L::Bits(good) != (1 << L::kWidth) - 1) return false;
    const typename L::I cell = cells::CellsOfLanes<typename L::F, typename L::I>(-dx, -dy, -dz);
    objects_.CellsOf<L::kWidth>(light - 1, cell, cells);
    return true;
  }

  // The cell (0 .. kCells - 1) of the direction w from a light (see
  // cells::CellOf).
  static int CellOf(Vec3 w) { return cells::CellOf(w); }

  // The bounding ball of caster `bit` widened by its margin for light
  // `light` (from 1, one the buffer has a grid for), as the build took it
  // from this scene; radius infinite for a caster kept in every cell.
  Ball WidenedBound(const scene::Scene& scene, int light, int bit) const;
  // Whether the cell of the light keeps the caster (true where there is no grid).
  bool Keeps(int light, int cell, int bit) const;

 private:
  struct LightGrid {
    Vec3 position;
    bool built = false;
  };

  // Whether light `light` (from 1, within the table) has a grid built for
  // it at this position: bit for bit the light the grid was built for.
  // Inline, as every shadow query asks it.
  bool BuiltFor(int light, Vec3 position) const {
    const LightGrid& grid = lights_[static_cast<std::size_t>(light)];
    static_assert(sizeof(Vec3) == 3 * sizeof(float));
    return grid.built && std::memcmp(&position, &grid.position, sizeof(Vec3)) == 0;
  }

  double marginScale_ = 1;

  Objects objects_;
  float maxSquaredLength_ = 0;     // of a segment whose margins were proven
  std::vector<LightGrid> lights_;  // by light index from 1 (element 0 unused); grid l - 1
};

}  // namespace tracer
