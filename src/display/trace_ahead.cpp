// TraceAhead: every cell of every grid is one item of one ordered run, so the
// helpers work through the grids in the order the renderer takes them.
#include "display/trace_ahead.h"

#include <algorithm>

namespace display {

TraceAhead::TraceAhead(const tracer::TraceInputs& in, const scene::Camera& camera, int threads,
                       Convert convert)
    : in_(in),
      camera_(camera),
      convert_(convert),
      work_(threads > 1 ? std::make_unique<OrderedWork>(threads) : nullptr) {
  // The tally is not made for several threads at once.
  if (work_) in_.tally = nullptr;
  // With helpers the light buffer is built once they are at work (Begin).
  if (!work_) BuildLights();
  cameraBuffer_ = tracer::CameraBuffer(in_.scene, {camera.Xcam, camera.Ycam, camera.Zcam});
  in_.cameraBuffer = &cameraBuffer_;
}

void TraceAhead::Begin(std::span<const RayGrid> grids, const CameraBasis& basis) {
  End();
  basis_ = basis;
  grids_.assign(grids.begin(), grids.end());
  firstCell_.assign(1, 0);
  firstColumn_.clear();
  firstRow_.clear();
  columnU_.clear();
  rowV_.clear();
  for (const RayGrid& g : grids_) {
    firstCell_.push_back(firstCell_.back() + g.columns * g.rows);
    // The additions of the renderer's own order, made once here.
    firstColumn_.push_back(static_cast<int>(columnU_.size()));
    firstRow_.push_back(static_cast<int>(rowV_.size()));
    AppendPassCoordinates(g.steps, g.columns, g.rows, columnU_, rowV_);
  }
  if (!work_) return;
  const int count = firstCell_.back();
  if (count > capacity_) {
    values_.reset(new std::uint16_t[static_cast<std::size_t>(count)]);
    capacity_ = count;
  }
  work_->Begin(count, work_->ChunkSizeFor(count),
               [this](int begin, int end) { Compute(begin, end); });
  if (lights_.load(std::memory_order_relaxed) == nullptr) BuildLights();
}

void TraceAhead::BuildLights() {
  lightBuffer_ = tracer::LightBuffer(in_.scene);
  lights_.store(&lightBuffer_, std::memory_order_release);
}

tracer::TraceInputs TraceAhead::Inputs() const {
  tracer::TraceInputs in = in_;
  in.lightBuffer = lights_.load(std::memory_order_acquire);
  return in;
}

int TraceAhead::TakeRow(int grid, int row, std::uint16_t* out) {
  const RayGrid& g = grids_[static_cast<std::size_t>(grid)];
  // Every cell, or (a row the previous pass has cells on) the odd columns.
  const bool every = g.blockSize == 0 || TracedInPass(0, row, g.blockSize);
  const int step = every ? 1 : 2;
  int traced = 0;
  if (!work_) {
    for (int c = every ? 0 : 1; c < g.columns; c += step, ++traced) out[c] = Take(grid, c, row);
    return traced;
  }
  // Held here: the readiness checks' acquire loads would have the members
  // read again at every cell.
  OrderedWork& work = *work_;
  const int first = firstCell_[static_cast<std::size_t>(grid)] + row * g.columns;
  const std::uint16_t* const values = values_.get() + first;
  for (int c = every ? 0 : 1; c < g.columns; c += step, ++traced) {
    out[c] = work.Ready(first + c) ? values[c] : Trace(grid, c, row);
  }
  return traced;
}

void TraceAhead::Drop(int grid) {
  if (work_) work_->SkipTo(firstCell_[static_cast<std::size_t>(grid) + 1]);
}

void TraceAhead::End() {
  if (work_) work_->End();
}

std::uint16_t TraceAhead::Trace(int grid, int column, int row) const {
  const auto g = static_cast<std::size_t>(grid);
  const float u = columnU_[static_cast<std::size_t>(firstColumn_[g] + column)];
  const float v = rowV_[static_cast<std::size_t>(firstRow_[g] + row)];
  return convert_(TraceCameraRay(Inputs(), camera_, basis_, u, v));
}

void TraceAhead::TracePacket(int grid, const int* columns, const int* rows, int count,
                             std::uint16_t* values) const {
  const auto g = static_cast<std::size_t>(grid);
  float us[tracer::kMaxPacket] = {}, vs[tracer::kMaxPacket] = {};
  for (int i = 0; i < count; ++i) {
    us[i] = columnU_[static_cast<std::size_t>(firstColumn_[g] + columns[i])];
    vs[i] = rowV_[static_cast<std::size_t>(firstRow_[g] + rows[i])];
  }
  tracer::RayColor colors[tracer::kMaxPacket];
  TraceCameraRays(Inputs(), camera_, basis_, us, vs, count, colors);
  for (int i = 0; i < count; ++i) values[i] = convert_(colors[i]);
}

std::uint16_t TraceAhead::TakeAlone(int grid, int column, int row) {
  // The one-ray path: each ray on its own, as it is taken.
  if (in_.lanes == tracer::LanePath::kOne) return Trace(grid, column, row);
  const RayGrid& g = grids_[static_cast<std::size_t>(grid)];
  const int item = row * g.columns + column;
  if (grid == aloneGrid_) {
    for (int i = 0; i < aloneCount_; ++i) {
      if (aloneItems_[i] != item) continue;
      aloneNext_ = i + 1;
      return aloneValues_[i];
    }
  }
  // The renderer takes the cells in the grid's order: the next ones it takes
  // are the traced cells that follow.
  aloneGrid_ = grid;
  aloneCount_ = 0;
  const int cells = g.columns * g.rows;
  const int width = static_cast<int>(in_.lanes);
  int columns[tracer::kMaxPacket], rows[tracer::kMaxPacket];
  // The cells' columns and rows followed along, not divided out for each.
  for (int next = item, c = item % g.columns, r = item / g.columns;
       next < cells && aloneCount_ < width; ++next) {
    if (next == item || g.blockSize == 0 || TracedInPass(c, r, g.blockSize)) {
      columns[aloneCount_] = c;
      rows[aloneCount_] = r;
      aloneItems_[aloneCount_++] = next;
    }
    if (++c == g.columns) {
      c = 0;
      ++r;
    }
  }
  TracePacket(grid, columns, rows, aloneCount_, aloneValues_);
  aloneNext_ = 1;
  return aloneValues_[0];
}

void TraceAhead::Compute(int begin, int end) {
  // The grid of the first item; a chunk may run on into the next grids.
  auto grid = static_cast<int>(std::upper_bound(firstCell_.begin(), firstCell_.end(), begin) -
                               firstCell_.begin()) -
              1;
  const int width = static_cast<int>(in_.lanes);
  int items[tracer::kMaxPacket], columns[tracer::kMaxPacket], rows[tracer::kMaxPacket];
  std::uint16_t values[tracer::kMaxPacket];
  int count = 0;
  const auto flush = [&] {
    TracePacket(grid, columns, rows, count, values);
    const int first = firstCell_[static_cast<std::size_t>(grid)];
    for (int i = 0; i < count; ++i) values_[first + items[i]] = values[i];
    count = 0;
  };
  // The cell's column and row, divided out at the chunk's first item and at
  // each new grid's, then followed along item by item.
  int column = 0, row = 0;
  bool placed = false;
  for (int item = begin; item < end && !work_->Stopping(); ++item) {
    if (item >= firstCell_[static_cast<std::size_t>(grid) + 1]) {
      if (count > 0) flush();
      while (item >= firstCell_[static_cast<std::size_t>(grid) + 1]) ++grid;
      placed = false;
    }
    const RayGrid& g = grids_[static_cast<std::size_t>(grid)];
    const int cell = item - firstCell_[static_cast<std::size_t>(grid)];
    if (!placed) {
      column = cell % g.columns;
      row = cell / g.columns;
      placed = true;
    } else if (++column == g.columns) {
      column = 0;
      ++row;
    }
    if (g.blockSize != 0 && !TracedInPass(column, row, g.blockSize)) continue;
    if (width == 1) {
      values_[item] = Trace(grid, column, row);  // the one-ray path
      continue;
    }
    items[count] = cell;
    columns[count] = column;
    rows[count++] = row;
    if (count == width) flush();
  }
  if (count > 0 && !work_->Stopping()) flush();
}

}  // namespace display
