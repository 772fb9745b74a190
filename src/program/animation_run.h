// The animation run: the scene built once, then the picture of every frame
// with the camera where the path or the turntable puts it.
#pragma once

#include <functional>
#include <optional>

#include "display/camera_path.h"
#include "display/turntable.h"
#include "program/program_state.h"
#include "program/startup.h"

namespace program {

struct AnimationRequest {
  PictureRequest picture;
  // The camera's keyframes; without them, a turntable of this many frames
  // from the start camera.
  std::optional<display::CameraPath> path;
  int turntableFrames = 0;
  // The turntable's centre; without it, the middle of the scene.
  std::optional<display::Point> centre;
  // The frames to render, by their numbers in the whole animation.
  int firstFrame = 0;
  int lastFrame = 0;

  // The whole animation's last frame (its first is 0).
  int LastFrame() const { return path ? path->LastFrame() : turntableFrames - 1; }
};

// Takes frame `frame` (its number in the whole animation), fetching its rows
// from the source as RunExport's taker does; false stops the run.
using FrameTaker = std::function<bool(int frame, const PictureRowSource& rows)>;

// Loads and builds the scene named by state.commandTail once and hands the
// frames firstFrame..lastFrame to `take` in order. The frames share the
// scene, its light buffer, the rays' screen coordinates and the threads;
// only the camera buffer is built again for each. Returns 0 when every
// frame was taken, 1 after a fatal file error (the message printed), 2 when
// the taker stopped it.
int RunAnimation(program::ProgramState& state, const AnimationRequest& request,
                 const FrameTaker& take);

}  // namespace program
