// The progressive renderer. The picture is defined by one order: blocks row by
// row, u and v of each block accumulated by additions, the keyboard polled
// after every block. With more than one thread the camera rays of all passes
// are traced ahead in that order by a pool from the start, while this thread
// still takes the blocks one by one, writes them, reads back the coarser ones
// and polls the keyboard, so the picture and the key behaviour are the same
// bit for bit.
#include "display/render.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

#include "console/console.h"
#include "display/camera.h"
#include "display/palette.h"
#include "display/trace_ahead.h"
#include "display/vesa.h"
#include "scene/scene_reader.h"

namespace display {
namespace {

// Fills the block with one packed colour, row by row, with a running byte
// offset (so the window moves only where the offset crosses a bank); each row
// is one run of pixels.
void FillBlock(VesaScreen screen, int x, int y, int lastX, int lastY, std::uint16_t packed) {
  const int width = screen.screen.ScreenWidth;
  platform::Video& video = screen.machine.video;
  const auto blockWidth = static_cast<std::uint32_t>(lastX - x + 1);
  auto offset = static_cast<std::uint32_t>((y * width + x) * 2);
  if (blockWidth == 1 && lastY == y) {
    // A pixel, as the last pass's every block is: one word, the same store.
    video.FillA000Words(SelectBank(screen, offset), packed, 1);
    return;
  }
  for (int row = y; row <= lastY; ++row) {
    WritePixelRun565(screen, offset, packed, blockWidth);
    offset += static_cast<std::uint32_t>(2 * width);
  }
}

// Runs passes, with the rays of all of them traced ahead from the start.
class PassRenderer {
 public:
  explicit PassRenderer(DisplayState& state)
      : state_(state),
        ahead_({state.scene, state.tables, state.bumpMap, state.rayTally}, state.camera,
               state.threads, &PackPixel565) {}

  // The passes with these block sizes, in this order; stats gets one entry per pass.
  void Run(std::span<const std::int16_t> blockSizes, std::span<PassStats> stats);
  // Camera rays traced by all passes so far.
  std::int64_t Traced() const { return traced_; }

 private:
  // Out of line, away from Run's vector: where exceptions go through the
  // browser's script, every call made in a scope with a destructor to run on
  // the way out is a trip through that script, and a pass makes a few calls
  // for each of its blocks.
  [[gnu::noinline]] PassStats Pass(int grid, int blockSize);
  // The blocks of grid row `row` (pixel rows y on) all at once: the traced
  // ones taken in their order, the others read back, each pixel row of them
  // stored with one string move. The same stores, reads and window moves as
  // the blocks one by one, for a row of blocks that lies within one bank
  // while no key can come (nothing polled between the blocks would find
  // one); false, having done nothing, for any other row.
  bool BlockRow(int grid, int y, int row, int blockSize, PassStats& stats);

  DisplayState& state_;
  TraceAhead ahead_;
  // BlockRow's colours, one a block, and its pixel row, one packed pixel a column.
  std::vector<std::uint16_t> blockWords_, rowWords_;
  // Counted by this thread at every block, while the helpers read the trace
  // ahead's members at every ray: on a cache line of its own, or each count
  // would take the line away from all of them.
  alignas(64) std::int64_t traced_ = 0;
};

void PassRenderer::Run(std::span<const std::int16_t> blockSizes, std::span<PassStats> stats) {
  const ScreenSize s = state_.screen;
  // The camera does not move during a render: the basis of every pass is the same.
  const CameraBasis basis = LookUpCameraBasis(state_.tables, state_.camera);
  std::vector<RayGrid> grids;
  for (const std::int16_t b : blockSizes) {
    RayGrid& grid = grids.emplace_back();
    // A block must be at least one pixel: any smaller size would never
    // advance, so such a pass has no blocks.
    if (b < 1) continue;
    grid.columns = s.ScreenMaxX < 0 ? 0 : s.ScreenMaxX / b + 1;
    grid.rows = s.ScreenMaxY < 0 ? 0 : s.ScreenMaxY / b + 1;
    grid.steps = PassStepsFor(s, b);
    grid.blockSize = b;
  }
  ahead_.Begin(grids, basis);
  for (std::size_t i = 0; i < blockSizes.size(); ++i) {
    stats[i] = Pass(static_cast<int>(i), blockSizes[i]);
  }
  ahead_.End();
}

// The blocks row by row; each block's ray is the ray of its top-left pixel,
// with u and v as the additions along the row and down the rows reach them.
PassStats PassRenderer::Pass(int grid, int b) {
  PassStats stats;
  if (b < 1) return stats;
  const ScreenSize s = state_.screen;
  const VesaScreen screen = state_.Screen();
  int row = 0;
  for (int y = 0; y <= s.ScreenMaxY; y += b, ++row) {
    if (BlockRow(grid, y, row, b, stats)) {
      if (state_.renderProgress) {
        state_.renderProgress(traced_, std::int64_t{s.ScreenWidth} * s.ScreenHeight, false);
      }
      continue;
    }
    const int lastY = std::min(y + b - 1, int{s.ScreenMaxY});
    int column = 0;
    for (int x = 0; x <= s.ScreenMaxX; x += b, ++column) {
      const int lastX = std::min(x + b - 1, int{s.ScreenMaxX});
      std::uint16_t packed;
      if (TracedInPass(column, row, b)) {
        packed = ahead_.Take(grid, column, row);
        ++stats.tracedBlocks;
        ++traced_;
      } else {
        packed = PackPixel565(
            ReadPixel565(screen, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)));
        ++stats.readBackBlocks;
      }
      FillBlock(screen, x, y, lastX, lastY, packed);
      if (console::PollWholeKey(state_.machine)) {
        stats.cutShort = true;
        ahead_.Drop(grid);  // whatever was traced ahead of this pass is not shown
        return stats;
      }
    }
    if (state_.renderProgress) {
      // Every pixel is traced once over the passes.
      state_.renderProgress(traced_, std::int64_t{s.ScreenWidth} * s.ScreenHeight, false);
    }
  }
  return stats;
}

bool PassRenderer::BlockRow(int grid, int y, int row, int b, PassStats& stats) {
  const ScreenSize s = state_.screen;
  const VesaScreen screen = state_.Screen();
  // Keys come only from what this thread calls (a poll pumps the host): none
  // is called while the row is drawn, so none that is not queued now can
  // come before its end.
  if (!state_.machine.keyboard.NothingToPoll() || s.ScreenMaxX < 0) return false;
  const int lastY = std::min(y + b - 1, int{s.ScreenMaxY});
  constexpr std::uint32_t kBankBytes = 65536;
  const auto rowBytes = static_cast<std::uint32_t>(s.ScreenWidth) * 2;
  const auto first = static_cast<std::uint32_t>(y) * rowBytes;
  const auto last =
      static_cast<std::uint32_t>(lastY) * rowBytes + static_cast<std::uint32_t>(s.ScreenMaxX) * 2;
  if (first / kBankBytes != last / kBankBytes) return false;
  const int pixels = s.ScreenMaxX + 1;
  const int columns = s.ScreenMaxX / b + 1;
  blockWords_.resize(static_cast<std::size_t>(columns));
  rowWords_.resize(static_cast<std::size_t>(pixels));
  std::uint16_t* const blocks = blockWords_.data();
  std::uint16_t* const words = rowWords_.data();
  // The blocks' first access moves the window where the first block's would.
  const std::uint16_t window = SelectBank(screen, first);
  const int traced = ahead_.TakeRow(grid, row, blocks);
  // Each block read back is read at its top-left pixel before any store of
  // the row, as the blocks read theirs before storing their own: no earlier
  // block of the row stores there.
  for (int column = 0; column < columns; ++column) {
    if (TracedInPass(column, row, b)) continue;
    blocks[column] = PackPixel565(
        ReadPixel565(screen, static_cast<std::int16_t>(column * b), static_cast<std::int16_t>(y)));
  }
  for (int x = 0; x < pixels; ++x) words[x] = blocks[x / b];
  platform::Video& video = state_.machine.video;
  for (int r = 0; r <= lastY - y; ++r) {
    video.WriteA000Words(
        static_cast<std::uint16_t>(window + static_cast<std::uint32_t>(r) * rowBytes), words,
        static_cast<std::uint32_t>(pixels));
  }
  stats.tracedBlocks += traced;
  stats.readBackBlocks += columns - traced;
  traced_ += traced;
  return true;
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

void AppendPassCoordinates(const PassSteps& steps, int columns, int rows, std::vector<float>& us,
                           std::vector<float>& vs) {
  float u = PassSteps::u0;
  for (int c = 0; c < columns; ++c, u += steps.du) us.push_back(u);
  float v = steps.v0;
  for (int r = 0; r < rows; ++r, v += steps.dv) vs.push_back(v);
}

void BuildSceneFromText(DisplayState& state) {
  if (state.sceneBuilt) state.sceneBuilt(state.sceneText, state.sceneFileName);
  scene::BuildScene(state.sceneText, state.scene, state.machine.files);
}

void RenderScene(DisplayState& state) {
  InitVesaDisplay(state.Screen());
  BuildSceneFromText(state);
  RenderPicture(state);
}

void RenderPicture(DisplayState& state) {
  platform::Machine& m = state.machine;
  RenderPasses(state);
  console::WaitForWholeKey(m);
  // Both switches reload the standard VGA palette; the console's switch makes
  // the editor's drawing work on the mode again.
  RestoreVgaMode(m);
  console::SetGraphicsMode(m);
  SetGreyRamp(m);
  state.screen = ScreenSize{320, 200, 319, 199};
}

std::int64_t RenderPasses(DisplayState& state) {
  PassStats stats[std::size(kPassBlockSizes)];
  PassRenderer renderer(state);
  renderer.Run(kPassBlockSizes, stats);
  if (state.renderProgress) {
    state.renderProgress(renderer.Traced(),
                         std::int64_t{state.screen.ScreenWidth} * state.screen.ScreenHeight, true);
  }
  return renderer.Traced();
}

PassStats RenderPass(DisplayState& state, std::int16_t blockSize) {
  PassStats stats;
  PassRenderer(state).Run(std::span(&blockSize, 1), std::span(&stats, 1));
  return stats;
}

}  // namespace display
