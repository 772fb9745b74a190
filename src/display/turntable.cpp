// The scene's middle, a camera turned towards a point, and the turntable.
#include "display/turntable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "exact_math/exact_math.h"
#include "scene/rounding.h"
#include "tracer/object_tables.h"

namespace display {
namespace {

constexpr double kPi = static_cast<double>(3.141593f);  // the program's pi, as the tables take it

// The lowest and highest x, y and z of the spans taken so far.
struct Extent {
  double low[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::infinity()};
  double high[3] = {-std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity()};

  // One span of an object; taken only when every value is finite.
  void Add(const scene::Span& span) {
    for (int i = 0; i < 3; ++i) {
      if (!std::isfinite(span.low[i]) || !std::isfinite(span.high[i])) return;
    }
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], span.low[i]);
      high[i] = std::max(high[i], span.high[i]);
    }
  }
};

}  // namespace

Point SceneCentre(const scene::Scene& scene) {
  Extent e;
  scene::Kinds::ForEach([&](auto k) {
    using Record = typename decltype(k)::Record;
    if constexpr (requires(const Record& r) { scene::RecordText<Record>::SpansOf(r); }) {
      const auto& table = scene.*k.table;
      const int n = tracer::RecordCount(table, scene.counts.*k.count);
      for (int i = 1; i <= n; ++i) {
        for (const scene::Span& span : scene::RecordText<Record>::SpansOf(table[i])) e.Add(span);
      }
    }
  });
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
