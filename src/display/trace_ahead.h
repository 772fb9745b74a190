// TraceAhead: the camera rays of a picture, traced ahead on a pool of helper
// threads while the renderer's own thread takes their results in its order,
// writes them to the screen and polls the keyboard. The full render hands it
// all six passes at once, so the helpers trace the finer passes while the
// coarser ones are still being drawn; the preview hands it its rectangle.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "display/camera.h"
#include "display/ordered_work.h"
#include "display/render.h"
#include "scene/scene.h"
#include "tracer/camera_buffer.h"
#include "tracer/light_buffer.h"
#include "tracer/trace.h"

namespace display {

// One grid of camera rays: a pass of the full render (a ray per block) or the
// preview's rectangle (a ray per pixel). Cell (column, row) has u after
// `column` additions of du to u0 and v after `row` additions of dv to v0, the
// values the renderer's own additions reach there.
struct RayGrid {
  int columns = 0, rows = 0;
  PassSteps steps;
  // The full render's block size: its cells on the grid of the previous pass
  // are read back from the screen, not traced. 0 traces every cell.
  int blockSize = 0;
};

// Whether block (column, row) of a pass is traced: it is unless its top-left
// pixel (column * B, row * B) lies on the grid of the previous pass, which
// traced it, that is unless x mod 2B and y mod 2B are both 0 or, as x and y
// are multiples of B, unless column and row are both even. The first pass
// (32) traces every block.
constexpr bool TracedInPass(int column, int row, int blockSize) {
  return (row & 1) != 0 || (column & 1) != 0 || blockSize == 32;
}

class TraceAhead {
 public:
  // What the renderer keeps of a ray's colour: a packed pixel, a grey index.
  using Convert = std::uint16_t (*)(tracer::RayColor);

  // With one thread nothing is traced on other threads: Take traces the
  // ray there and then, in a packet with the next few cells the grid
  // traces, and the tracer's ray tally (if any) counts them as they are
  // traced (a pass a key ends may have had a packet's worth more counted than
  // it shows).
  TraceAhead(const tracer::TraceInputs& in, const scene::Camera& camera, int threads,
             Convert convert);
  // The inputs point at this object's own buffers: it stays where it is made.
  TraceAhead(const TraceAhead&) = delete;
  TraceAhead& operator=(const TraceAhead&) = delete;

  // Starts on the grids, one after the other, each row by row.
  void Begin(std::span<const RayGrid> grids, const CameraBasis& basis);
  // The converted colour of a traced cell. The calling thread traces rays
  // itself while the one it needs is not there yet, never waiting idle.
  // Inline: the renderer takes every block through it.
  std::uint16_t Take(int grid, int column, int row) {
    if (work_) {
      const int item = firstCell_[static_cast<std::size_t>(grid)] +
                       row * grids_[static_cast<std::size_t>(grid)].columns + column;
      if (work_->Ready(item)) return values_[item];
      // A helper is on this ray and nothing else is left to start: the same
      // ray traced here gives the same colour, sooner than a helper the
      // system has stopped would.
      return Trace(grid, column, row);
    }
    // With one thread the renderer takes the cells of the packet last traced
    // in their order: the next one is usually the one asked for.
    if (grid == aloneGrid_ && aloneNext_ < aloneCount_ &&
        aloneItems_[aloneNext_] == row * grids_[static_cast<std::size_t>(grid)].columns + column) {
      return aloneValues_[aloneNext_++];
    }
    return TakeAlone(grid, column, row);
  }
  // Take for every traced cell of one row of a grid, in column order, each
  // colour into out[column] (cells the grid does not trace are left as they
  // are); returns how many were traced.
  int TakeRow(int grid, int row, std::uint16_t* out);
  // The rest of the grid is not wanted (a key ended the pass): the helpers
  // go on with the next grid.
  void Drop(int grid);
  // Stops the helpers; whatever they have not done is dropped.
  void End();

 private:
  void BuildLights();
  // in_ with the light buffer if it is there yet.
  tracer::TraceInputs Inputs() const;
  void Compute(int begin, int end);
  std::uint16_t Trace(int grid, int column, int row) const;
  // With one thread: the cell from the packet last traced, or the packet of
  // the traced cells from this one on, in the grid's order.
  std::uint16_t TakeAlone(int grid, int column, int row);
  // Cells (all of one grid, each a traced one, given by column and row)
  // traced as one packet, their converted colours into values.
  void TracePacket(int grid, const int* columns, const int* rows, int count,
                   std::uint16_t* values) const;

  // The light buffer of in_'s scene. With helpers it is built by this
  // thread once they are at work, and lights_ points at it from then on:
  // until it does, their rays scan every caster, which gives the same
  // pictures (the buffer only spares a ray the casters that cannot shade it)
  // and lets the tracing start a good tenth of a millisecond sooner.
  tracer::LightBuffer lightBuffer_;
  std::atomic<const tracer::LightBuffer*> lights_{nullptr};
  tracer::CameraBuffer cameraBuffer_;  // of in_'s scene and the camera
  tracer::TraceInputs in_;             // without the light buffer: see Inputs
  const scene::Camera& camera_;
  Convert convert_;
  CameraBasis basis_;
  std::vector<RayGrid> grids_;
  std::vector<int> firstCell_;    // per grid, its first item; one more at the end
  std::vector<int> firstColumn_;  // per grid, its first entry in columnU_
  std::vector<int> firstRow_;     // per grid, its first entry in rowV_
  std::vector<float> columnU_, rowV_;
  // Per item, when traced ahead. Not cleared: an item is read only once it
  // is traced, and each page is first touched by the helper that traces
  // there, so mapping the pages is shared out with the tracing.
  std::unique_ptr<std::uint16_t[]> values_;
  int capacity_ = 0;
  // With one thread, the packet last traced: its grid, items and colours.
  int aloneGrid_ = -1;
  int aloneCount_ = 0;
  int aloneNext_ = 0;  // the item of the packet that the next take is likely to ask for
  int aloneItems_[tracer::kMaxPacket] = {};
  std::uint16_t aloneValues_[tracer::kMaxPacket] = {};
  std::unique_ptr<OrderedWork> work_;  // last: its helpers stop before the buffers go
};

}  // namespace display
