// The progressive renderer. The picture is defined by one order: blocks row by
// row, u and v of each block accumulated by additions, the keyboard polled
// after every block. With more than one thread the camera rays are traced
// ahead in that order by a pool, while this thread still takes the blocks one
// by one, writes them, reads back the coarser ones and polls the keyboard, so
// the picture and the key behaviour are the same bit for bit.
#include "display/render.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "display/camera.h"
#include "display/ordered_work.h"
#include "display/palette.h"
#include "display/vesa.h"
#include "scene/scene_reader.h"
#include "shell/console.h"
#include "shell/program_state.h"

namespace display {
namespace {

// A block whose top-left pixel lies on the grid of the previous pass was
// traced there; the first pass traces every block.
bool TracedInPass(int x, int y, int blockSize) {
  return y % (2 * blockSize) != 0 || x % (2 * blockSize) != 0 || blockSize == 32;
}

// Fills the block with one packed colour, row by row, with a running byte
// offset (so the window moves only where the offset crosses a bank).
void FillBlock(VesaScreen screen, int x, int y, int lastX, int lastY, std::uint16_t packed) {
  const int width = screen.screen.ScreenWidth;
  const int blockWidth = lastX - x + 1;
  auto offset = static_cast<std::uint32_t>((y * width + x) * 2);
  for (int row = y; row <= lastY; ++row) {
    for (int col = x; col <= lastX; ++col) {
      WritePixel565(screen, offset, packed);
      offset += 2;
    }
    offset += static_cast<std::uint32_t>(2 * (width - blockWidth));
  }
}

// Runs passes, with the thread pool (when there is more than one thread) and
// the buffers made once for all of them.
class PassRenderer {
 public:
  explicit PassRenderer(shell::ProgramState& state)
      : state_(state),
        in_{state.scene, state.tables, state.bumpMap, state.threads > 1 ? nullptr : state.rayTally},
        work_(state.threads > 1 ? std::make_unique<OrderedWork>(state.threads) : nullptr) {}

  PassStats Pass(std::int16_t blockSize);
  // Camera rays traced by all passes so far.
  std::int64_t Traced() const { return traced_; }

 private:
  void TraceAhead(int blockSize, int columns, int rows, const PassSteps& steps);

  shell::ProgramState& state_;
  const tracer::TraceInputs in_;
  CameraBasis basis_;
  std::vector<tracer::RayColor> colours_;  // per block, in the order of the pass
  std::vector<float> columnU_, rowV_;
  std::int64_t traced_ = 0;
  std::unique_ptr<OrderedWork> work_;  // last: its helpers stop before the buffers go
};

PassStats PassRenderer::Pass(std::int16_t blockSize) {
  PassStats stats;
  // A block must be at least one pixel: any smaller size would never advance.
  if (blockSize < 1) return stats;
  const display::ScreenSize s = state_.screen;
  const int b = blockSize;
  basis_ = LookUpCameraBasis(state_.tables, state_.camera);
  const PassSteps steps = PassStepsFor(s, b);
  float v = steps.v0;

  const int columns = s.ScreenMaxX < 0 ? 0 : s.ScreenMaxX / b + 1;
  const int rows = s.ScreenMaxY < 0 ? 0 : s.ScreenMaxY / b + 1;
  if (work_) TraceAhead(b, columns, rows, steps);

  int index = 0;  // the block's place in the order of the pass
  for (int y = 0; y <= s.ScreenMaxY; y += b) {
    const int lastY = std::min(y + b - 1, int{s.ScreenMaxY});
    float u = PassSteps::u0;
    for (int x = 0; x <= s.ScreenMaxX; x += b, ++index) {
      const int lastX = std::min(x + b - 1, int{s.ScreenMaxX});
      tracer::RayColor colour;
      if (TracedInPass(x, y, b)) {
        if (work_) {
          work_->WaitFor(index);
          colour = colours_[static_cast<std::size_t>(index)];
        } else {
          colour = TraceCameraRay(in_, state_.camera, basis_, u, v);
        }
        ++stats.tracedBlocks;
        ++traced_;
      } else {
        colour = ReadPixel565(state_.Screen(), static_cast<std::int16_t>(x),
                              static_cast<std::int16_t>(y));
        ++stats.readBackBlocks;
      }
      FillBlock(state_.Screen(), x, y, lastX, lastY, PackPixel565(colour));
      if (shell::PollWholeKey(state_.machine)) {
        stats.cutShort = true;
        if (work_) work_->End();  // whatever was traced ahead is dropped
        return stats;
      }
      u += steps.du;
    }
    v += steps.dv;
    if (state_.renderProgress) {
      // Every pixel is traced once over the passes.
      state_.renderProgress(traced_, std::int64_t{s.ScreenWidth} * s.ScreenHeight, false);
    }
  }
  if (work_) work_->End();
  return stats;
}

// Starts the pool on the blocks of the pass. Each block's u and v are the
// values the additions of the serial order reach there: u from u0 by du along
// every row, v from v0 by dv down the rows.
void PassRenderer::TraceAhead(int blockSize, int columns, int rows, const PassSteps& steps) {
  columnU_.resize(static_cast<std::size_t>(columns));
  float u = PassSteps::u0;
  for (float& cu : columnU_) {
    cu = u;
    u += steps.du;
  }
  rowV_.resize(static_cast<std::size_t>(rows));
  float v = steps.v0;
  for (float& rv : rowV_) {
    rv = v;
    v += steps.dv;
  }
  const int count = columns * rows;
  colours_.resize(static_cast<std::size_t>(count));
  work_->Begin(count, work_->ChunkSizeFor(count), [this, blockSize, columns](int begin, int end) {
    for (int i = begin; i < end && !work_->Stopping(); ++i) {
      const int row = i / columns;
      const int column = i % columns;
      if (!TracedInPass(column * blockSize, row * blockSize, blockSize)) continue;
      colours_[static_cast<std::size_t>(i)] =
          TraceCameraRay(in_, state_.camera, basis_, columnU_[static_cast<std::size_t>(column)],
                         rowV_[static_cast<std::size_t>(row)]);
    }
  });
}

}  // namespace

PassSteps PassStepsFor(const ScreenSize& s, int blockSize) {
  // dv is written as the v range over the rows times the aspect, which comes
  // to -2B/ScreenMaxX; it is computed in that form.
  const auto maxX = static_cast<float>(s.ScreenMaxX);
  const auto maxY = static_cast<float>(s.ScreenMaxY);
  const auto twoB = static_cast<float>(2 * blockSize);
  PassSteps steps;
  steps.du = twoB / maxX;
  steps.dv = (-twoB / maxY) * (maxY / maxX);
  steps.v0 = maxY / maxX;
  return steps;
}

void RenderScene(shell::ProgramState& state) {
  InitVesaDisplay(state.Screen());
  shell::AnnounceSceneBuild(state);
  scene::BuildScene(state.sceneText, state.scene, state.machine.files);
  RenderPicture(state);
}

void RenderPicture(shell::ProgramState& state) {
  platform::Machine& m = state.machine;
  RenderPasses(state);
  shell::WaitForWholeKey(m);
  // Both switches reload the standard VGA palette; the console's switch makes
  // the editor's drawing work on the mode again.
  RestoreVgaMode(m);
  shell::SetGraphicsMode(m);
  SetGreyRamp(m);
  state.screen = ScreenSize{320, 200, 319, 199};
}

std::int64_t RenderPasses(shell::ProgramState& state) {
  PassRenderer renderer(state);
  std::int16_t blockSize = 64;
  do {
    blockSize = static_cast<std::int16_t>(blockSize / 2);
    renderer.Pass(blockSize);
  } while (blockSize > 1);
  if (state.renderProgress) {
    state.renderProgress(renderer.Traced(),
                         std::int64_t{state.screen.ScreenWidth} * state.screen.ScreenHeight, true);
  }
  return renderer.Traced();
}

PassStats RenderPass(shell::ProgramState& state, std::int16_t blockSize) {
  return PassRenderer(state).Pass(blockSize);
}

}  // namespace display
