// The shadows of a packet's points: on every lane path each point's factor
// towards each light is LightTransmission's bit for bit, with the light
// buffer and without, on the example scenes and where the scan's tests
// branch: points on surfaces and in shadow, points the buffer cannot vouch
// for, and packets with unlit lanes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tracer/buffer_scenes.h"
#include "tracer/intersect.h"
#include "tracer/light_buffer.h"
#include "tracer/object_tables.h"
#include "tracer/scene_builder.h"
#include "tracer/shadow_factors.h"
#include "tracer/vec_math.h"

namespace tracer {
namespace {

using tracer_test::ToVec3;

std::vector<LanePath> LanePaths() {
  std::vector<LanePath> paths{LanePath::kFour};
  if (CanRunLanes(LanePath::kEight)) paths.push_back(LanePath::kEight);
  return paths;
}

// The points in packets of 1 .. kMaxPacket in turn, every third lane unlit
// now and then, against LightTransmission for every point and light;
// shadowed counts the factors below 1 (shadows met).
void ComparePackets(const scene::Scene& s, const std::vector<Vec3>& points, int& shadowed) {
  const LightBuffer buffer(s, LightBuffer::Options{1, 0});
  const int lights = RecordCount(s.lights, s.counts.lightCount);
  ASSERT_LE(lights, tracer_test::kTableLights);
  for (const LanePath path : LanePaths()) {
    for (const LightBuffer* b : {&buffer, static_cast<const LightBuffer*>(nullptr)}) {
      std::size_t first = 0;
      for (int size = 1, round = 0; first < points.size(); size = size % kMaxPacket + 1, ++round) {
        const int n = static_cast<int>(std::min<std::size_t>(size, points.size() - first));
        bool lit[kMaxPacket];
        for (int i = 0; i < n; ++i) lit[i] = round % 4 != 3 || i % 3 != 1;
        float factors[kMaxPacket][tracer_test::kTableLights];
        for (auto& row : factors) {
          for (float& f : row) f = -7;  // an unlit lane's stay as they were
        }
        tracer_test::ShadowFactors(s, b, path, &points[first], lit, n, factors);
        for (int i = 0; i < n; ++i) {
          const Vec3 p = points[first + static_cast<std::size_t>(i)];
          for (int l = 1; l <= lights; ++l) {
            if (!lit[i]) {
              ASSERT_EQ(factors[i][l - 1], -7);
              continue;
            }
            const float want = LightTransmission(s, p, s.lights[l].position);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(factors[i][l - 1]),
                      std::bit_cast<std::uint32_t>(want))
                << static_cast<int>(path) << " lanes, point " << p.x << " " << p.y << " " << p.z
                << ", light " << l << (b ? " with the buffer" : " without it");
            shadowed += want != 1;
          }
        }
        first += static_cast<std::size_t>(n);
      }
    }
  }
}

// The hit points of rays from the camera, as a picture's packets have them,
// neighbours side by side.
std::vector<Vec3> HitPoints(const scene::Scene& s, Vec3 camera, std::mt19937& random, int count) {
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<Vec3> points;
  while (static_cast<int>(points.size()) < count) {
    const double u = unit(random), v = unit(random);
    for (int j = 0; j < 8; ++j) {
      Vec3 d = ToVec3(u + j / 320.0, v, 1);
      NormalizeVec3(d);
      const Hit hit = NearestHit(s, camera, d);
      if (hit.kind != HitKind::kNone) points.push_back(camera + hit.distance * d);
    }
  }
  return points;
}

TEST(ShadowLanes, EveryPathGivesLightTransmissionsFactorsOnTheExampleScenes) {
  for (const auto& [name, s] : tracer_test::TestScenes()) {
    SCOPED_TRACE(name);
    if (RecordCount(s.lights, s.counts.lightCount) == 0) continue;
    std::mt19937 random(11);
    std::vector<Vec3> points = HitPoints(s, {0, 0, 0}, random, 600);
    // And points anywhere, inside objects and beyond them.
    std::uniform_real_distribution<double> unit(-30, 30);
    for (int k = 0; k < 200; ++k)
      points.push_back(ToVec3(unit(random), unit(random), unit(random)));
    int shadowed = 0;
    ComparePackets(s, points, shadowed);
  }
}

TEST(ShadowLanes, EveryPathGivesLightTransmissionsFactorsWhereTheScanBranches) {
  tracer_test::SceneBuilder b;
  b.Plane({0, 1, 0}, -4, tracer_test::Opaque());
  for (int k = 0; k < 10; ++k) b.Sphere({static_cast<float>(k - 5), 1, 8}, 0.6f);
  b.Box({-3, -2, 5}, {-1, 0, 7});
  b.Cylinder({2, -3, 6}, 1, 3);
  b.Cone({0, -3, 10}, 1.5f, 3);
  b.Cone({4, -1, 9}, 1, 0);  // flat: its base alone
  b.Light({0, 10, 0});
  b.Light({5, 3, 8});       // among the objects
  b.Light({-1.5f, -1, 6});  // inside the box
  const scene::Scene& s = b.scene();
  std::mt19937 random(12);
  std::vector<Vec3> points = HitPoints(s, {0, 0, 0}, random, 1500);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A point on a light (no direction), one far beyond what the buffer was
  // built for, one with a component too small for it, and one not a number.
  for (const Vec3 p :
       {Vec3{0, 10, 0}, Vec3{5, 3, 8}, Vec3{1e9f, 0, 0}, Vec3{1e-42f, 10, 0}, Vec3{nan, 0, 5}}) {
    points.insert(points.begin() + 3, p);
    points.push_back(p);
  }
  int shadowed = 0;
  ComparePackets(s, points, shadowed);
  EXPECT_GT(shadowed, 100);
}

}  // namespace
}  // namespace tracer
