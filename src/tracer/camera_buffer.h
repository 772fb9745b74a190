// CameraBuffer: the directions around the camera split into cells, each
// holding the objects a ray from the camera in those directions can hit, so
// the camera rays' nearest-hit search tests only those.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/scene.h"
#include "tracer/direction_cells.h"
#include "tracer/float4.h"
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
  // The same for the directions (dx, dy, dz) of lanes 0 .. count - 1 (count
  // 1 .. 4) at once: cells[l] is Cell of lane l's direction, or false, with
  // cells left unset, when Cell would give null for some lane.
  bool Cells(Vec3 origin, Float4 dx, Float4 dy, Float4 dz, int count,
             const std::uint64_t** cells) const;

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
