// Whether a solid can show in the picture of a camera.
#include "scene/view_check.h"

#include <cmath>

namespace scene {

// The camera's axes are those of its rays (the editor's angles in 1/256 of a
// turn); they are worked out with the library's sine here, and the ball is
// widened a little, so that rounding never makes a visible object count as
// out of view.
bool MayBeInView(const Outline& solid, const Camera& camera) {
  const Vec3 eye{camera.Xcam, camera.Ycam, camera.Zcam};
  if (solid.oneSided) {
    const float side = solid.normal.x * eye.x + solid.normal.y * eye.y + solid.normal.z * eye.z;
    return side > solid.d;
  }
  constexpr double kTurn = 6.283185307179586 / 256;
  const double ax = kTurn * static_cast<double>(camera.Xang % 256);
  const double ay = kTurn * static_cast<double>(camera.Yang % 256);
  const double cX = std::cos(ax), sX = std::sin(ax), cY = std::cos(ay), sY = std::sin(ay);
  const Vec3 p = solid.centre - eye;
  // The point in the camera's axes: across, up and ahead.
  const double across = p.x * cY + p.z * sY;
  const double up = -p.x * sX * sY + p.y * cX + p.z * sX * cY;
  const double ahead = -p.x * cX * sY - p.y * sX + p.z * cX * cY;
  const double reach = static_cast<double>(solid.reach) * 1.01 + 0.01;
  if (!(reach == reach) || std::isinf(reach)) return true;  // beyond telling
  constexpr double kHigh = 0.75;
  const double side = 1 / std::sqrt(2.0), topDown = 1 / std::sqrt(1 + kHigh * kHigh);
  return ahead > -reach && (across - ahead) * side <= reach && (-across - ahead) * side <= reach &&
         (up - kHigh * ahead) * topDown <= reach && (-up - kHigh * ahead) * topDown <= reach;
}

}  // namespace scene
