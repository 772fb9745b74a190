// Camera rays and a preview row through the display's own camera model.
#include "traced_rays.h"

#include <array>

#include "display/camera.h"
#include "display/preview.h"
#include "fuzz_check.h"
#include "platform/emulated_pc.h"

namespace fuzz {

void CheckRayColor(tracer::RayColor c) {
  Check(c.red >= 0 && c.red <= 31, "ray colour: red within 0..31");
  Check(c.green >= 0 && c.green <= 63, "ray colour: green within 0..63");
  Check(c.blue >= 0 && c.blue <= 31, "ray colour: blue within 0..31");
}

void TraceCameraRays(shell::ProgramState& state) {
  struct CameraCase {
    float x, y, z;
    std::int16_t xang, yang;
  };
  constexpr std::array<CameraCase, 3> kCameras = {{
      {0, 0, 0, 0, 0},  // the batch render's camera
      {3, 2, -10, 16, 240},
      {-5, 1, 4, -20, 300},
  }};
  const tracer::TraceInputs in{state.scene, state.tables, state.bumpMap};
  for (const CameraCase& c : kCameras) {
    const scene::Camera camera{c.x, c.y, c.z, c.xang, c.yang};
    const display::CameraBasis basis = display::LookUpCameraBasis(state.tables, camera);
    for (const float v : {0.75f, 0.0f, -0.75f}) {
      for (const float u : {-1.0f, 0.0f, 1.0f}) {
        CheckRayColor(display::TraceCameraRay(in, camera, basis, u, v));
      }
    }
  }
}

void TracePreviewRow(shell::ProgramState& state, platform::EmulatedPc& pc) {
  // A preview window 32 pixels wide: the whole range of u in a fifth of the
  // rays of the editor's 160, so the target stays fast.
  constexpr int kLeft = 80, kRight = 111, kRow = 50;
  display::RenderPreview(state, kLeft, kRow, kRight, kRow);
  const auto screen = pc.FrameBuffer();
  for (int offset = 0; offset < platform::EmulatedPc::kFrameBufferBytes; ++offset) {
    const int x = offset % 320, y = offset / 320;
    const std::uint8_t pixel = screen[static_cast<std::size_t>(offset)];
    if (y == kRow && x >= kLeft && x <= kRight) {
      Check(pixel >= 192 && pixel <= 254, "preview: a grey of the ramp in every pixel of the row");
    } else {
      Check(pixel == 0, "preview: nothing drawn outside its row");
    }
  }
}

}  // namespace fuzz
