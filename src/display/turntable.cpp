// The scene's middle, a camera turned towards a point, and the turntable.
#include "display/turntable.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "exact_math/exact_math.h"
#include "scene/rounding.h"

namespace display {
namespace {

constexpr double kPi = static_cast<double>(3.141593f);  // the program's pi, as the tables take it

// The box about the points taken so far.
struct Extent {
  double low[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::infinity()};
  double high[3] = {-std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity()};

  // The box of one object, from its lowest to its highest corner; taken only
  // when every value is finite.
  void Add(std::initializer_list<double> lowCorner, std::initializer_list<double> highCorner) {
    for (const double v : lowCorner) {
      if (!std::isfinite(v)) return;
    }
    for (const double v : highCorner) {
      if (!std::isfinite(v)) return;
    }
    int i = 0;
    for (const double v : lowCorner) low[i] = std::min(low[i], v), ++i;
    i = 0;
    for (const double v : highCorner) high[i] = std::max(high[i], v), ++i;
  }
  void AddPoints(std::initializer_list<scene::Vec3> points) {
    for (const scene::Vec3& p : points) Add({p.x, p.y, p.z}, {p.x, p.y, p.z});
  }
  // A cone or cylinder: a radius about the base's centre, up (or down) by its height.
  void AddUpright(scene::Vec3 base, double radius, double height) {
    const double r = std::fabs(radius);
    const double top = base.y + height;
    Add({base.x - r, std::min<double>(base.y, top), base.z - r},
        {base.x + r, std::max<double>(base.y, top), base.z + r});
  }
};

}  // namespace

Point SceneCentre(const scene::Scene& scene) {
  Extent e;
  const scene::ObjectCounts& n = scene.counts;
  for (int i = 1; i <= n.sphereCount; ++i) {
    const scene::Sphere& s = scene.spheres[static_cast<std::size_t>(i)];
    const double r = std::fabs(static_cast<double>(s.radius));
    e.Add({s.position.x - r, s.position.y - r, s.position.z - r},
          {s.position.x + r, s.position.y + r, s.position.z + r});
  }
  for (int i = 1; i <= n.triangleCount; ++i) {
    const scene::Triangle& t = scene.triangles[static_cast<std::size_t>(i)];
    e.AddPoints({t.p1, t.p2, t.p3});
  }
  for (int i = 1; i <= n.boxCount; ++i) {
    const scene::Box& b = scene.boxes[static_cast<std::size_t>(i)];
    e.AddPoints({b.p1, b.p2});
  }
  for (int i = 1; i <= n.coneCount; ++i) {
    const scene::Cone& c = scene.cones[static_cast<std::size_t>(i)];
    e.AddUpright(c.position, c.radius, c.height);
  }
  for (int i = 1; i <= n.cylinderCount; ++i) {
    const scene::Cylinder& c = scene.cylinders[static_cast<std::size_t>(i)];
    e.AddUpright(c.position, c.radius, c.height);
  }
  if (!(e.low[0] <= e.high[0])) return Point{};  // no finite object
  return Point{(e.low[0] + e.high[0]) / 2, (e.low[1] + e.high[1]) / 2, (e.low[2] + e.high[2]) / 2};
}

scene::Camera LookingAt(const scene::Camera& camera, Point target) {
  const CameraAngles angles =
      AnglesTowards(target.x - camera.Xcam, target.y - camera.Ycam, target.z - camera.Zcam,
                    {static_cast<double>(camera.Xang), static_cast<double>(camera.Yang)});
  scene::Camera turned = camera;
  turned.Xang = scene::RoundToInt16(angles.Xang);
  turned.Yang = scene::RoundToInt16(angles.Yang);
  return turned;
}

Turntable::Turntable(Point centre, const scene::Camera& start, int frames)
    : centre_(centre),
      start_(start),
      frames_(std::max(frames, 1)),
      first_(AnglesTowards(centre.x - start.Xcam, centre.y - start.Ycam, centre.z - start.Zcam,
                           {static_cast<double>(start.Xang), static_cast<double>(start.Yang)})) {}

CameraPose Turntable::PoseAt(int frame) const {
  const double turn = 256.0 * frame / frames_;  // binary angle
  CameraPose pose{start_.Xcam, start_.Ycam, start_.Zcam, first_.Xang, first_.Yang + turn};
  if (frame == 0) return pose;
  // The start's offset from the centre turned about the vertical: turning
  // the offset as Yang turns the view keeps the view on the centre.
  const double radians = (2.0 * turn) * kPi / 256.0;
  const double s = exact_math::Sin(radians), c = exact_math::Cos(radians);
  const double ox = start_.Xcam - centre_.x, oz = start_.Zcam - centre_.z;
  pose.Xcam = static_cast<float>(centre_.x + (ox * c - oz * s));
  pose.Zcam = static_cast<float>(centre_.z + (ox * s + oz * c));
  return pose;
}

}  // namespace display
