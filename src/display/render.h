// The progressive high-colour render: six passes of blocks 32, 16, 8, 4, 2 and
// 1 pixels wide, one camera ray per block from its top-left pixel, the blocks
// already traced by a coarser pass read back from the screen. A key ends the
// current pass; the finer passes still run.
#pragma once

#include <cstdint>
#include <vector>

#include "display/display_state.h"

namespace display {

// What one pass did.
struct PassStats {
  int tracedBlocks = 0;    // camera rays traced
  int readBackBlocks = 0;  // blocks coloured from the screen
  bool cutShort = false;   // a key ended the pass
};

// The screen coordinates of a pass: v of the top block row and u of the left
// block column, and the steps from one block to the next, which the pass adds
// up rather than recomputing u and v from x and y.
struct PassSteps {
  float du = 0, dv = 0, v0 = 0;
  static constexpr float u0 = -1;
};
PassSteps PassStepsFor(const ScreenSize& screen, int blockSize);
// Appends u of each of `columns` block columns (u0 plus du, column by column)
// and v of each of `rows` block rows (v0 plus dv, row by row): the values the
// pass's own additions reach there.
void AppendPassCoordinates(const PassSteps& steps, int columns, int rows, std::vector<float>& us,
                           std::vector<float>& vs);

// The block sizes of the six passes, in their order (from 64, halved before each).
constexpr std::int16_t kPassBlockSizes[] = {32, 16, 8, 4, 2, 1};

// Before every scene build: the front end, when it listens, is told the
// text; then the scene is built from the text as it stands.
void BuildSceneFromText(DisplayState& state);

// The render of the batch mode and of the editor's Render: the VESA mode (or,
// without one, the end of the program before the scene is read), the scene
// built from the text as it stands, then RenderPicture.
void RenderScene(DisplayState& state);
// The whole render in the VESA mode set by InitVesaDisplay: the passes, a wait
// for a key, then back to the VGA mode with the grey ramp and the 320x200 size.
void RenderPicture(DisplayState& state);
// The six passes; returns how many camera rays they traced.
std::int64_t RenderPasses(DisplayState& state);
// One pass over the screen with square blocks of `blockSize` pixels.
PassStats RenderPass(DisplayState& state, std::int16_t blockSize);

}  // namespace display
