// The animation run: the export run's start-up once, then frame after frame.
#include "program/animation_run.h"

#include "display/picture_export.h"
#include "platform/program_end.h"

namespace program {

// Scene and picture are set up before the loop, so each pass only moves the camera and lets the
// taker pull rows. A ProgramEnd thrown on the way becomes the returned status.
int RunAnimation(program::ProgramState& state, const AnimationRequest& request,
                 const FrameTaker& take) {
  try {
    BuildPictureScene(state);
    // Needs the built scene: value_or works out SceneCentre even when a centre is given.
    const display::Turntable turntable(request.centre.value_or(display::SceneCentre(state.scene)),
                                       state.camera, request.turntableFrames);
    const auto poseAt = [&](int frame) {
      return request.path ? request.path->PoseAt(frame) : turntable.PoseAt(frame);
    };
    display::PictureRows picture(tracer::TraceInputs{state.scene, state.tables, state.bumpMap},
                                 state.tables, state.camera, request.picture.width,
                                 request.picture.height, request.picture.samples,
                                 request.picture.depth);
    // Holds a reference to picture, so a taker must fetch its rows before returning; the next pass
    // moves the camera.
    const PictureRowSource rows = RowsOf(picture);
    // Both ends count: 0 to 0 is one frame, and a last below the first takes none and returns 0.
    for (int frame = request.firstFrame; frame <= request.lastFrame; ++frame) {
      picture.MoveCamera(poseAt(frame));
      if (!take(frame, rows)) return 2;
    }
    return 0;
  } catch (const platform::ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace program
