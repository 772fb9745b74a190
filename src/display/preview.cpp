// The preview render: the camera model of the full render with the screen's
// maximum coordinates replaced by the rectangle's width and height. As in the
// full render, the rays may be traced ahead by a pool of threads while this
// thread writes the pixels and polls the keyboard in the serial order.
#include "display/preview.h"

#include <memory>
#include <vector>

#include "display/camera.h"
#include "display/ordered_work.h"
#include "shell/console.h"
#include "shell/program_state.h"

namespace display {

PassSteps PreviewSteps(int w, int h) {
  PassSteps steps;
  steps.du = 2.0f / static_cast<float>(w);
  steps.dv = -steps.du;  // v - 2/w is v + (-2/w) exactly
  steps.v0 = static_cast<float>(h) / static_cast<float>(w);
  return steps;
}

void RenderPreview(shell::ProgramState& state, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                   std::int16_t y2) {
  const int w = x2 - x1;
  const int h = y2 - y1;
  // The horizontal scale is 2/w: a rectangle less than two pixels wide (or
  // with its corners the wrong way round) has none, so nothing is drawn.
  if (w < 1 || h < 0) return;

  const tracer::TraceInputs in{state.scene, state.tables, state.bumpMap};
  const CameraBasis basis = LookUpCameraBasis(state.tables, state.camera);
  const PassSteps steps = PreviewSteps(w, h);

  const int columns = w + 1;
  const int count = columns * (h + 1);
  std::vector<tracer::RayColor> colours;
  std::vector<float> columnU, rowV;
  std::unique_ptr<OrderedWork> work;  // declared last: its helpers stop before the buffers go
  if (state.threads > 1) {
    // The same additions as the serial order below, done once up front.
    columnU.resize(static_cast<std::size_t>(columns));
    float u = PassSteps::u0;
    for (float& cu : columnU) {
      cu = u;
      u += steps.du;
    }
    rowV.resize(static_cast<std::size_t>(h + 1));
    float v = steps.v0;
    for (float& rv : rowV) {
      rv = v;
      v += steps.dv;
    }
    colours.resize(static_cast<std::size_t>(count));
    work = std::make_unique<OrderedWork>(state.threads);
    work->Begin(count, work->ChunkSizeFor(count), [&](int begin, int end) {
      for (int i = begin; i < end && !work->Stopping(); ++i) {
        colours[static_cast<std::size_t>(i)] =
            TraceCameraRay(in, state.camera, basis, columnU[static_cast<std::size_t>(i % columns)],
                           rowV[static_cast<std::size_t>(i / columns)]);
      }
    });
  }

  auto offset = static_cast<std::uint32_t>(y1 * 320 + x1);
  int index = 0;
  float v = steps.v0;
  for (int y = y1; y <= y2; ++y) {
    float u = PassSteps::u0;
    for (int x = x1; x <= x2; ++x, ++index) {
      tracer::RayColor colour;
      if (work) {
        work->WaitFor(index);
        colour = colours[static_cast<std::size_t>(index)];
      } else {
        colour = TraceCameraRay(in, state.camera, basis, u, v);
      }
      shell::WriteFrameBuffer(state.machine, static_cast<std::uint16_t>(offset),
                              PreviewGreyIndex(colour));
      if (shell::PollWholeKey(state.machine)) return;  // the pool's destructor drops the rest
      ++offset;
      u += steps.du;
    }
    offset += static_cast<std::uint32_t>(319 - x2 + x1);
    v += steps.dv;
  }
}

}  // namespace display
