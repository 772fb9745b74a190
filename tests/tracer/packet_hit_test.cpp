// Packets of camera rays: every lane path finds the one-ray search's hits bit
// for bit, on the example scenes and on scenes made of the cases where a
// kind's test branches (a ray along an axis, a cone's slope, flat cones, thin
// triangles), with packets of every size, rays from several cells at once
// and rays the camera buffer cannot vouch for.
#include "tracer/packet_hit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tracer/buffer_scenes.h"
#include "tracer/camera_buffer.h"
#include "tracer/intersect.h"
#include "tracer/scene_builder.h"
#include "tracer/vec_math.h"

namespace tracer {
namespace {

using tracer_test::SceneBuilder;
using tracer_test::ToVec3;

::testing::AssertionResult SameHit(const Hit& a, const Hit& b) {
  if (a.kind == b.kind && a.index == b.index && a.face == b.face &&
      std::bit_cast<std::uint32_t>(a.distance) == std::bit_cast<std::uint32_t>(b.distance)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "kind " << static_cast<int>(a.kind) << " index " << a.index << " face " << a.face
         << " at " << a.distance << " vs kind " << static_cast<int>(b.kind) << " index " << b.index
         << " face " << b.face << " at " << b.distance;
}

// The paths this processor runs beside the one-ray search.
std::vector<LanePath> LanePaths() {
  std::vector<LanePath> paths{LanePath::kFour};
  if (CanRunLanes(LanePath::kEight)) paths.push_back(LanePath::kEight);
  return paths;
}

struct Counts {
  int rays = 0, hits = 0;
};

// The rays from origin along `directions` (normalised as the tracer does),
// in packets of 1 .. kMaxPacket in turn, on every path and with the buffer
// and without, against the one-ray search.
void ComparePackets(const scene::Scene& s, const CameraBuffer& buffer, Vec3 origin,
                    std::vector<Vec3> directions, Counts& counts) {
  for (Vec3& d : directions) NormalizeVec3(d);
  std::vector<Hit> want(directions.size());
  for (std::size_t i = 0; i < directions.size(); ++i) {
    want[i] = NearestHit(s, origin, directions[i]);
    counts.hits += want[i].kind != HitKind::kNone;
  }
  counts.rays += static_cast<int>(directions.size());
  for (const LanePath path : LanePaths()) {
    for (const CameraBuffer* b : {&buffer, static_cast<const CameraBuffer*>(nullptr)}) {
      std::size_t first = 0;
      for (int size = 1; first < directions.size(); size = size % kMaxPacket + 1) {
        const int n = static_cast<int>(std::min<std::size_t>(size, directions.size() - first));
        Hit hits[kMaxPacket];
        NearestHits(s, b, path, origin, &directions[first], n, hits);
        for (int i = 0; i < n; ++i) {
          ASSERT_TRUE(SameHit(hits[i], want[first + static_cast<std::size_t>(i)]))
              << static_cast<int>(path) << " lanes, ray " << first + static_cast<std::size_t>(i)
              << (b ? " with the buffer" : " without it");
        }
        first += static_cast<std::size_t>(n);
      }
    }
  }
}

// Directions of any length handed to either search with `unit`: on every
// path each comes back normalised as NormalizeVec3 has it, bit for bit (a
// zero vector stays as it is, and tiny, huge and subnormal components, whose
// squares fall to 0 or overflow, go through the same roundings), written
// over the directions themselves, and each hit is the one-ray search's
// along it.
TEST(NearestHits, DirectionsOfAnyLengthAreNormalizedAsNormalizeVec3Has) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  const std::vector<Vec3> cases = {
      {0, 0, 0},       {3, 4, 12},
      {-0.0f, 0, 1},   {1e-30f, 2e-30f, 0},
      {tiny, 0, 0},    {1e30f, 1e30f, 0},
      {-1e20f, 5, 7},  {0.1f, -0.7f, 0.3f},
      {1, 1, 1},       {-2, 0.5f, 1e-3f},
      {0, 0, -1e-20f}, {7, -7, 7},
      {0.6f, 0.8f, 0}, {1e19f, 1e19f, 1e19f},
      {2, 3, 5},       {-1, -2, -3},
  };
  SceneBuilder b;
  b.Sphere({0, 0, 10}, 3);
  b.Sphere({-5, -6, -7}, 2);
  b.Plane({0, 1, 0}, -4);
  const scene::Scene& s = b.scene();
  const Vec3 origin{0.5f, 0.25f, 0};
  std::vector<LanePath> paths = LanePaths();
  paths.push_back(LanePath::kOne);
  for (const LanePath path : paths) {
    for (const bool fromCamera : {true, false}) {
      for (int size = 1; size <= kMaxPacket; ++size) {
        for (std::size_t first = 0; first + static_cast<std::size_t>(size) <= cases.size();
             first += static_cast<std::size_t>(size)) {
          Vec3 lanes[kMaxPacket], origins[kMaxPacket];
          for (int i = 0; i < size; ++i) {
            lanes[i] = cases[first + static_cast<std::size_t>(i)];
            origins[i] = origin;
          }
          Hit hits[kMaxPacket];
          if (fromCamera) {
            NearestHits(s, nullptr, path, origin, lanes, size, hits, lanes);
          } else {
            NearestHitsFrom(s, path, origins, lanes, size, hits, lanes);
          }
          for (int i = 0; i < size; ++i) {
            const std::size_t k = first + static_cast<std::size_t>(i);
            Vec3 want = cases[k];
            NormalizeVec3(want);
            for (const auto& [got, expected] :
                 {std::pair{lanes[i].x, want.x}, std::pair{lanes[i].y, want.y},
                  std::pair{lanes[i].z, want.z}}) {
              ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected))
                  << static_cast<int>(path) << " lanes, case " << k;
            }
            ASSERT_TRUE(SameHit(hits[i], NearestHit(s, origin, want)))
                << static_cast<int>(path) << " lanes, case " << k;
          }
        }
      }
    }
  }
}

TEST(NearestHits, EveryPathFindsTheOneRaySearchsHitsOnTheExampleScenes) {
  for (const auto& [name, s] : tracer_test::TestScenes()) {
    SCOPED_TRACE(name);
    std::mt19937 random(24);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (const Vec3 camera : {Vec3{0, 0, 0}, Vec3{3, 2, -5}}) {
      const CameraBuffer buffer(s, camera, CameraBuffer::Options{1, 0});
      // Neighbouring rays, as a picture's packets hold them, and rays all
      // over the sphere of directions, so a packet spans many cells.
      std::vector<Vec3> directions;
      for (int k = 0; k < 300; ++k) {
        const double u = unit(random), v = unit(random);
        for (int j = 0; j < 8; ++j) directions.push_back(ToVec3(u + j / 320.0, v, 1));
      }
      for (int k = 0; k < 1500; ++k) {
        directions.push_back(ToVec3(unit(random), unit(random), unit(random)));
      }
      Counts counts;
      ComparePackets(s, buffer, camera, directions, counts);
      EXPECT_GT(counts.hits, counts.rays / 10) << counts.rays;
    }
  }
}

// Rays from origins of their own, as a mirror sends them on: from hit
// points of camera rays and from anywhere, in packets of every size.
void CompareFrom(const scene::Scene& s, const std::vector<Vec3>& origins,
                 std::vector<Vec3> directions, Counts& counts) {
  for (Vec3& d : directions) NormalizeVec3(d);
  for (const LanePath path : LanePaths()) {
    std::size_t first = 0;
    for (int size = 1; first < directions.size(); size = size % kMaxPacket + 1) {
      const int n = static_cast<int>(std::min<std::size_t>(size, directions.size() - first));
      Hit hits[kMaxPacket];
      NearestHitsFrom(s, path, &origins[first], &directions[first], n, hits);
      for (int i = 0; i < n; ++i) {
        const std::size_t k = first + static_cast<std::size_t>(i);
        const Hit want = NearestHit(s, origins[k], directions[k]);
        counts.hits += want.kind != HitKind::kNone;
        ++counts.rays;
        ASSERT_TRUE(SameHit(hits[i], want)) << static_cast<int>(path) << " lanes, ray " << k;
      }
      first += static_cast<std::size_t>(n);
    }
  }
}

TEST(NearestHitsFrom, EveryPathFindsTheOneRaySearchsHitsFromOriginsOfTheirOwn) {
  for (const auto& [name, s] : tracer_test::TestScenes()) {
    SCOPED_TRACE(name);
    std::mt19937 random(31);
    std::uniform_real_distribution<double> unit(-1, 1), far(-20, 20);
    std::vector<Vec3> origins, directions;
    for (int k = 0; k < 1500; ++k) {
      // A hit point of a camera ray, mirrored about a random normal, or a
      // ray from anywhere.
      Vec3 d = ToVec3(unit(random), unit(random), 1);
      NormalizeVec3(d);
      const Hit hit = NearestHit(s, {0, 0, 0}, d);
      const bool onSurface = k % 3 != 0 && hit.kind != HitKind::kNone;
      origins.push_back(onSurface ? hit.distance * d
                                  : ToVec3(far(random), far(random), far(random)));
      directions.push_back(ToVec3(unit(random), unit(random), unit(random)));
    }
    Counts counts;
    CompareFrom(s, origins, directions, counts);
    EXPECT_GT(counts.hits, counts.rays / 20) << counts.rays;
  }
}

TEST(NearestHits, EveryPathFindsTheOneRaySearchsHitsWhereTheTestsBranch) {
  SceneBuilder b;
  b.Plane({0, 1, 0}, -4);
  b.Sphere({0, 0, 6}, 1);
  b.Sphere({0, 0, 0}, 40);  // around the camera and all: the far root
  b.Box({-1, -1, 4}, {1, 1, 5});
  b.Box({2, 2, 8}, {1, 1, 7});  // corners the other way round
  b.Cylinder({0, -2, 5}, 1, 3);
  b.Cylinder({3, -1, 3}, 0.5f, 0);  // no height
  b.Cone({0, -2, 7}, 1, 2);
  b.Cone({-3, -1, 4}, 1, 0);  // flat: its base alone
  b.Cone({2, 0, 4}, 0, 0);    // no slope at all
  b.Cone({0, 0, 3}, 3, 3);    // slope 1: rays along it meet it once
  b.Triangle({-1, -1, 9}, {1, -1, 9}, {0, 1, 9});
  b.Triangle({0, -1, 5}, {0.05f, 1, 5}, {-0.05f, 0.5f, 5.5f});  // thin in x: the other pivot
  b.Triangle({0, 0, 6}, {0, 1, 6}, {0, 0, 7});                  // upright across x: projected
  b.Triangle({1, 1, 6}, {2, 2, 6}, {3, 3, 6});                  // no area
  // Each kind twice over: of two hits at one distance the first found wins.
  b.Plane({0, 1, 0}, -4);
  b.Sphere({0, 0, 6}, 1);
  b.Box({-1, -1, 4}, {1, 1, 5});
  b.Cylinder({0, -2, 5}, 1, 3);
  b.Cone({0, -2, 7}, 1, 2);
  b.Triangle({-1, -1, 9}, {1, -1, 9}, {0, 1, 9});
  const scene::Scene& s = b.scene();
  std::mt19937 random(8);
  std::uniform_real_distribution<double> unit(-1, 1);
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Vec3 camera : {Vec3{0, 0, 0}, Vec3{0.25f, 0.5f, -2}}) {
    const CameraBuffer buffer(s, camera, CameraBuffer::Options{1, 0});
    std::vector<Vec3> directions;
    // Along the axes and the slope of 1 (qa = 0), straight up and down,
    // level (dy = 0), and a component the buffer cannot vouch for.
    for (const Vec3 d : {Vec3{0, 0, 1}, Vec3{0, 1, 0}, Vec3{0, -1, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0},
                         Vec3{0, -1, 1}, Vec3{0, 1, 1}, Vec3{1, -1, 1}, Vec3{0.5f, 0, 1},
                         Vec3{tiny, 0, 1}, Vec3{0, 0, 0}, Vec3{nan, 0, 1}}) {
      directions.push_back(d);
    }
    for (int k = 0; k < 4000; ++k) {
      const double u = unit(random), v = unit(random);
      // Every other ray level or along an axis plane, where a lane divides by 0.
      directions.push_back(ToVec3(k % 5 == 0 ? 0 : u, k % 3 == 0 ? 0 : v, 1 + 0.5 * unit(random)));
    }
    Counts counts;
    ComparePackets(s, buffer, camera, directions, counts);
    EXPECT_GT(counts.hits, counts.rays / 2) << counts.rays;
    // The same directions from origins of their own about the camera.
    std::vector<Vec3> origins;
    for (std::size_t k = 0; k < directions.size(); ++k) {
      origins.push_back(k % 2 == 0 ? camera : camera + ToVec3(unit(random), unit(random), 0));
    }
    CompareFrom(s, origins, directions, counts);
  }
}

}  // namespace
}  // namespace tracer

namespace tracer {
namespace {

// The cells of four lanes at once are each lane's own cell, and a lane the
// buffer cannot vouch for fails the four.
TEST(CameraBufferCells, EachLaneGetsItsOwnCell) {
  const auto scenes = tracer_test::TestScenes();
  const scene::Scene& s = scenes.back().second;
  const Vec3 camera{0, 0, 0};
  const CameraBuffer buffer(s, camera, CameraBuffer::Options{1, 0});
  ASSERT_TRUE(buffer.HasGrid());
  std::mt19937 random(3);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> odd(0, 40);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  int failed = 0;
  for (int k = 0; k < 20000; ++k) {
    Vec3 d[4];
    for (Vec3& v : d) {
      v = ToVec3(unit(random), unit(random), unit(random));
      NormalizeVec3(v);
      // Now and then a direction Cell refuses.
      switch (odd(random)) {
        case 0:
          v.x = 1e-42f;
          break;
        case 1:
          v.z = nan;
          break;
        case 2:
          v = ToVec3(v.x * 1.01, v.y, v.z);
          break;
        case 3:
          v = Vec3{0, 0, 1};
          break;
        default:
          break;
      }
    }
    const std::uint64_t* cells[4] = {};
    const bool all = buffer.Cells<Lanes4>(camera, Float4{d[0].x, d[1].x, d[2].x, d[3].x},
                                          Float4{d[0].y, d[1].y, d[2].y, d[3].y},
                                          Float4{d[0].z, d[1].z, d[2].z, d[3].z}, cells);
    bool want = true;
    for (int l = 0; l < 4; ++l) want = want && buffer.Cell(camera, d[l]) != nullptr;
    ASSERT_EQ(all, want) << k;
    failed += !all;
    for (int l = 0; l < 4 && all; ++l) ASSERT_EQ(cells[l], buffer.Cell(camera, d[l])) << k;
  }
  EXPECT_GT(failed, 1000);
  EXPECT_LT(failed, 10000);
  // Another origin: no lane's cell.
  const std::uint64_t* cells[4] = {};
  EXPECT_FALSE(buffer.Cells<Lanes4>({0, 0, 1}, Float4{0, 0, 0, 0}, Float4{0, 0, 0, 0},
                                    Float4{1, 1, 1, 1}, cells));
}

}  // namespace
}  // namespace tracer
