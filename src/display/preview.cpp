// The preview render: the camera model of the full render with the screen's
// maximum coordinates replaced by the rectangle's width and height. As in the
// full render, the rays may be traced ahead by a pool of threads while this
// thread writes the pixels and polls the keyboard in the serial order.
#include "display/preview.h"

#include <span>

#include "console/console.h"
#include "display/camera.h"
#include "display/trace_ahead.h"

namespace display {

PassSteps PreviewSteps(int w, int h) {
  PassSteps steps;
  steps.du = 2.0f / static_cast<float>(w);
  steps.dv = -steps.du;  // v - 2/w is v + (-2/w) exactly
  steps.v0 = static_cast<float>(h) / static_cast<float>(w);
  return steps;
}

void RenderPreview(DisplayState& state, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                   std::int16_t y2) {
  const int w = x2 - x1;
  const int h = y2 - y1;
  // The horizontal scale is 2/w: a rectangle less than two pixels wide (or
  // with its corners the wrong way round) has none, so nothing is drawn.
  if (w < 1 || h < 0) return;

  TraceAhead ahead({state.scene, state.tables, state.bumpMap}, state.camera, state.threads,
                   [](tracer::RayColor c) -> std::uint16_t { return PreviewGreyIndex(c); });
  const RayGrid grid{w + 1, h + 1, PreviewSteps(w, h), 0};
  ahead.Begin(std::span(&grid, 1), LookUpCameraBasis(state.tables, state.camera));

  // u grows by 2/w along each row and v falls by 2/w down the rows, as the
  // grid's additions reach them.
  auto offset = static_cast<std::uint32_t>(y1 * 320 + x1);
  for (int row = 0; row <= h; ++row) {
    for (int column = 0; column <= w; ++column) {
      const auto grey = static_cast<std::uint8_t>(ahead.Take(0, column, row));
      console::WriteFrameBuffer(state.machine, static_cast<std::uint16_t>(offset), grey);
      if (console::PollWholeKey(state.machine)) return;  // the helpers' rays are dropped
      ++offset;
    }
    offset += static_cast<std::uint32_t>(319 - x2 + x1);
  }
}

}  // namespace display
