// A camera path: keyframes of the camera's position and angles, and the
// camera of every frame between them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/camera.h"
#include "display/display_state.h"

namespace display {

struct CameraKey {
  int frame = 0;
  double Xcam = 0, Ycam = 0, Zcam = 0;
  double Xang = 0, Yang = 0;
};

// Keys in ascending frame order, at least one.
struct CameraPath {
  std::vector<CameraKey> keys;

  // The animation's frames are 0 to this.
  int LastFrame() const { return keys.back().frame; }
  // The camera of `frame`: a key's own camera at its frame, else moved
  // linearly from the key before to the key after, in position and in each
  // angle along the shorter way round (a half turn goes up). Before the
  // first key the first key's camera; after the last, the last's.
  CameraPose PoseAt(int frame) const;
};

struct CameraPathRead {
  std::optional<CameraPath> path;
  std::string error;  // "FILE:LINE: what is wrong" when there is no path
};

// Reads the keyframes: one a line, FRAME X Y Z XANG YANG, `#` starting a
// comment, blank lines skipped. FRAME is a whole number from 0 to
// kMaxAnimationFrame, each above the one before; the position and the angles
// numbers from -32768 to 32767, fractions allowed. `fileName` names the file
// in the messages.
CameraPathRead ReadCameraPath(std::string_view text, std::string_view fileName);

}  // namespace display
