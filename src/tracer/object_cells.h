// What the light and the camera buffers share: the objects a buffer may
// leave out, one bit each (the kinds it culls in the list's order, each by
// index), their bounds widened by each kind's margin, and the grids of
// direction cells with a bitset of those objects per cell.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "scene/scene.h"
#include "tracer/bounds.h"
#include "tracer/direction_cells.h"
#include "tracer/float4.h"
#include "tracer/kinds.h"
#include "tracer/object_tables.h"

namespace tracer {

// The query a buffer serves: shadow segments (the light buffer) or camera
// rays (the camera buffer). Each kind's rules say which of them cull it.
enum class Query { kShadow, kCamera };

template <Query Q, typename Record>
constexpr bool Culls() {
  if constexpr (!scene::kIsSolid<Record>) {
    return false;
  } else {
    return Q == Query::kShadow ? kRules<Record>.shadowCulled : kRules<Record>.cameraCulled;
  }
}

// The bounding ball of an object widened by its margin; radius infinite
// for one kept in every cell.
struct Ball {
  double x = 0, y = 0, z = 0, radius = 0;
};

template <Query Q>
class ObjectCells {
 public:
  // Every margin is doubled before use.
  static constexpr double kSafety = 2;
  // A component of a direction that the buffers vouch for is 0 or at least
  // this in size, so the products of the tests stay normal.
  static constexpr float kMinComponent = 0x1p-40f;
  // Lane by lane, whether a component is 0 or at least kMinComponent in size.
  template <typename F>
  static auto Fits(F c) {
    using I = decltype(c == 0);
    const F size = reinterpret_cast<F>(reinterpret_cast<I>(c) & 0x7fffffff);
    return (c == 0) | (size >= kMinComponent);
  }
  // More than 64 MB of cells would cost more to build than the tests they
  // save on any scene the program can hold: such a scene is searched in full.
  static constexpr std::size_t kMaxWords = std::size_t{8} << 20;

  ObjectCells() = default;

  // The objects of the scene's culled kinds; `grids` grids of cells, all
  // clear, only when they weigh at least minWeight (KindRules::weight) and
  // fit kMaxWords.
  ObjectCells(const scene::Scene& scene, int grids, int minWeight) {
    int weight = 0;
    scene::Kinds::ForEach([&](auto k) {
      using Record = typename decltype(k)::Record;
      if constexpr (Culls<Q, Record>()) {
        const int n = RecordCount(scene.*k.table, scene.counts.*k.count);
        first_[static_cast<std::size_t>(k.kind)] = objects_;
        count_[static_cast<std::size_t>(k.kind)] = n;
        objects_ += n;
        weight += kRules<Record>.weight * n;
      }
    });
    words_ = (objects_ + 63) / 64;
    const std::size_t total =
        static_cast<std::size_t>(grids) * cells::kCount * static_cast<std::size_t>(words_);
    if (objects_ == 0 || grids <= 0 || weight < minWeight || total > kMaxWords) return;
    bits_.assign(total, 0);
  }

  int Words() const { return words_; }
  int Objects() const { return objects_; }
  // The first bit of a kind this buffer culls (its object i is bit First + i - 1).
  int First(scene::ObjectKind kind) const { return first_[static_cast<std::size_t>(kind)]; }
  // How many objects of a kind it culls, as the build counted them.
  int Count(scene::ObjectKind kind) const { return count_[static_cast<std::size_t>(kind)]; }
  bool HasCells() const { return !bits_.empty(); }

  // Whether the scene's culled tables still hold what they held at the build
  // (a scene edited since is not culled).
  bool Matches(const scene::Scene& scene) const {
    return scene::Kinds::AllOf([&](auto k) {
      if constexpr (Culls<Q, typename decltype(k)::Record>()) {
        return RecordCount(scene.*k.table, scene.counts.*k.count) ==
               count_[static_cast<std::size_t>(k.kind)];
      } else {
        return true;
      }
    });
  }

  // visit(record, kind, index) for object `bit` (0 .. Objects() - 1).
  template <typename Visit>
  void VisitObject(const scene::Scene& scene, int bit, Visit visit) const {
    scene::Kinds::ForEach([&](auto k) {
      if constexpr (Culls<Q, typename decltype(k)::Record>()) {
        const int i = bit - First(k.kind) + 1;
        if (i >= 1 && i <= count_[static_cast<std::size_t>(k.kind)]) {
          visit((scene.*k.table)[static_cast<std::size_t>(i)], k.kind, i);
        }
      }
    });
  }

  // The kind and index (from 1) of object `bit`.
  std::pair<scene::ObjectKind, int> ObjectOf(const scene::Scene& scene, int bit) const {
    std::pair<scene::ObjectKind, int> object{scene::ObjectKind::kNone, 0};
    VisitObject(scene, bit, [&](const auto&, scene::ObjectKind kind, int i) {
      object = {kind, i};
    });
    return object;
  }

  // The bound of object `bit` widened by margin(record, bound), doubled
  // and times scale; infinite for a bound or a margin (infinite) the proofs
  // do not cover.
  template <typename Margin>
  Ball Widened(const scene::Scene& scene, int bit, double scale, Margin margin) const {
    Ball ball{0, 0, 0, INFINITY};
    VisitObject(scene, bit, [&](const auto& record, scene::ObjectKind, int) {
      const bounds::Bound b = BoundOf(record);
      ball = {b.x, b.y, b.z, INFINITY};
      const double m = b.usable ? margin(record, b) : INFINITY;
      if (!std::isinf(m)) ball.radius = b.radius + scale * kSafety * m;
    });
    return ball;
  }

  // The Words() words of a cell of a grid.
  std::uint64_t* Cell(int grid, int cell) { return &bits_[Offset(grid, cell)]; }
  const std::uint64_t* Cell(int grid, int cell) const { return &bits_[Offset(grid, cell)]; }
  // Cell(grid, cell[l]) of every lane l of the cells `cell` (each below
  // cells::kCount): the offsets are worked lane by lane (below kMaxWords,
  // so in 32 bits), and only the addresses one by one.
  template <int N, typename I>
  [[gnu::always_inline]] void CellsOf(int grid, I cell, const std::uint64_t** cells) const {
    const I offset = (cell + grid * cells::kCount) * words_;
    const std::uint64_t* const bits = bits_.data();
    for (int l = 0; l < N; ++l) cells[l] = bits + offset[l];
  }
  bool Keeps(int grid, int cell, int bit) const {
    return (bits_[Offset(grid, cell) + static_cast<std::size_t>(bit / 64)] >> (bit % 64) & 1) != 0;
  }

 private:
  std::size_t Offset(int grid, int cell) const {
    return (static_cast<std::size_t>(grid) * cells::kCount + static_cast<std::size_t>(cell)) *
           static_cast<std::size_t>(words_);
  }

  std::array<int, scene::Kinds::size + 1> first_{}, count_{};  // by kind
  int objects_ = 0, words_ = 0;
  std::vector<std::uint64_t> bits_;  // grid, cell, word
};

}  // namespace tracer
