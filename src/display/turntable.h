// Cameras that look at a point: the still turned towards it (--look-at), and
// the turntable, one full turn about the middle of the scene.
#pragma once

#include "display/camera.h"
#include "scene/scene.h"

namespace display {

struct Point {
  double x = 0, y = 0, z = 0;
};

// The middle of the scene's bounded objects, from the lowest to the highest
// x, y and z of their spans (each kind's SpansOf; the unbounded and the
// lights left out). A span with a value that
// is not finite is left out too; with none left, the origin.
Point SceneCentre(const scene::Scene& scene);

// `camera` with its angles turned towards `target`, rounded to whole angles
// as the editor's fields hold them (halves to the even neighbour).
scene::Camera LookingAt(const scene::Camera& camera, Point target);

// `frames` cameras on one full turn about the vertical through `centre`:
// frame 0 is the start camera's position, each frame turns it by 1/frames
// of a turn (the way Yang turns), at the start's height and distance from
// the centre, and every frame looks at the centre. A start camera straight
// above or below the centre looks down or up at it and turns on the spot.
class Turntable {
 public:
  Turntable(Point centre, const scene::Camera& start, int frames);

  int LastFrame() const { return frames_ - 1; }
  CameraPose PoseAt(int frame) const;

 private:
  Point centre_;
  scene::Camera start_;
  int frames_;
  CameraAngles first_;  // the start position's angles towards the centre
};

}  // namespace display
