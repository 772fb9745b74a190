// The camera buffer: the nearest-hit search that tests only the objects of
// the ray's cell finds the full search's hit, bit for bit, on the example
// scenes and on rays built to be hard for it; and its margins are needed.
#include "tracer/camera_buffer.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tracer/buffer_scenes.h"
#include "tracer/intersect.h"
#include "tracer/object_tables.h"
#include "tracer/scene_builder.h"
#include "tracer/vec_math.h"

namespace tracer {
namespace {

using tracer_test::Kind;
using tracer_test::Opaque;
using tracer_test::SceneBuilder;
using tracer_test::TestScenes;
using tracer_test::ToVec3;

// The buffer as the renderers build it, but for scenes of any size.
constexpr CameraBuffer::Options kEveryScene{1, 0};

struct Tally {
  int rays = 0;
  int culled = 0;  // answered from a cell, not by the full search
  int differ = 0;  // hits not the full search's, bit for bit
  int hits = 0;
};

// The ray from origin towards `towards` (normalised as the tracer does),
// searched with the buffer and without.
void Compare(const scene::Scene& s, const CameraBuffer& buffer, Vec3 origin, Vec3 towards,
             Tally& tally) {
  Vec3 d = towards;
  NormalizeVec3(d);
  const Hit full = NearestHit(s, origin, d);
  const Hit culled = NearestHit(s, &buffer, origin, d);
  ++tally.rays;
  tally.culled += buffer.Cell(origin, d) != nullptr;
  tally.hits += full.kind != HitKind::kNone;
  if (full.kind != culled.kind || full.index != culled.index || full.face != culled.face ||
      std::bit_cast<std::uint32_t>(full.distance) !=
          std::bit_cast<std::uint32_t>(culled.distance)) {
    ++tally.differ;
  }
}

TEST(CameraBuffer, ExampleScenesGiveTheFullSearchsHits) {
  for (const auto& [name, s] : TestScenes()) {
    SCOPED_TRACE(name);
    std::mt19937 random(21);
    std::uniform_real_distribution<double> unit(0, 1);
    // The batch render's camera at the origin, and cameras elsewhere.
    for (const Vec3 camera : {Vec3{0, 0, 0}, Vec3{3, 2, -5}, Vec3{-1.5f, 0.25f, 12}}) {
      const CameraBuffer buffer(s, camera, kEveryScene);
      Tally tally;
      for (int k = 0; k < 4000; ++k) {
        Compare(s, buffer, camera,
                ToVec3(2 * unit(random) - 1, 2 * unit(random) - 1, 2 * unit(random) - 1), tally);
      }
      // Rays grazing every object's surface, just inside and outside it.
      for (int bit = 0; bit < buffer.Culled().Objects(); ++bit) {
        const auto [kind, index] = buffer.Culled().ObjectOf(s, bit);
        for (const double offset : {-1e-3, -1e-6, 0.0, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2}) {
          for (const Vec3 x : tracer_test::SurfacePoints(s, kind, index, offset, random)) {
            Compare(s, buffer, camera, x - camera, tally);
          }
        }
      }
      EXPECT_EQ(tally.differ, 0);
      if (buffer.Culled().Objects() > 0) {
        EXPECT_GT(tally.culled, tally.rays * 9 / 10) << tally.rays;
        EXPECT_GT(tally.hits, tally.rays / 5) << tally.rays;
      }
    }
  }
}

// Rays along the cells' edges and the cube's edges and corners, and rays
// tangent to each object's widened bound and a little inside and outside.
TEST(CameraBuffer, EdgesAndWidenedBounds) {
  SceneBuilder b;
  std::mt19937 random(5);
  tracer_test::AddRandomCrowd(b, 60, 15, random);
  const scene::Scene& s = b.scene();
  const Vec3 camera{0.5f, 0.25f, -0.125f};
  const CameraBuffer buffer(s, camera, kEveryScene);
  Tally tally;
  constexpr int n = cells::kPerSide;
  for (int cell = 0; cell < cells::kCount; ++cell) {
    const int face = cell / cells::kPerFace, a = face / 2;
    const int i = cell % n, j = cell / n % n;
    for (const double nudge : {-1e-7, 0.0, 1e-7}) {
      double w[3];
      w[a] = face % 2 ? -1 : 1;
      w[(a + 1) % 3] = -1 + 2 * (i + nudge) / n;
      w[(a + 2) % 3] = -1 + 2 * (j + nudge) / n;
      Compare(s, buffer, camera, ToVec3(w[0], w[1], w[2]), tally);
    }
  }
  for (const Vec3 w : {Vec3{1, 1, 1}, Vec3{-1, 1, -1}, Vec3{1, -1, 0}, Vec3{0, 1, 1},
                       Vec3{1, 1, 1 - 1e-7f}, Vec3{1 - 1e-7f, 1, 1}}) {
    Compare(s, buffer, camera, w, tally);
  }
  for (int bit = 0; bit < buffer.Culled().Objects(); ++bit) {
    const Ball ball = buffer.WidenedBound(s, bit);
    const double v[3] = {ball.x - camera.x, ball.y - camera.y, ball.z - camera.z};
    tracer_test::ForEachTangent(v, ball.radius, random, [&](const double(&t)[3], double) {
      Compare(s, buffer, camera, ToVec3(t[0], t[1], t[2]), tally);
    });
  }
  EXPECT_EQ(tally.differ, 0);
  EXPECT_GT(tally.culled, tally.rays * 9 / 10);
  EXPECT_GT(tally.hits, tally.rays / 40);
}

TEST(CameraBuffer, RaysItCannotVouchForAreSearchedInFull) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  SceneBuilder b;
  for (int k = 0; k < 12; ++k) b.Sphere({static_cast<float>(2 * k - 11), 0, 10}, 0.75f);
  b.Sphere({0, 0, 10}, kInf);           // bit 12: kept in every cell
  b.Box({1e30f, 0, 0}, {1e30f, 1, 1});  // bit 13
  const scene::Scene& s = b.scene();
  const Vec3 camera{0, 0, 0};
  const CameraBuffer buffer(s, camera);
  for (int cell = 0; cell < cells::kCount; cell += 5) {
    EXPECT_TRUE(buffer.Keeps(cell, 12));
    EXPECT_TRUE(buffer.Keeps(cell, 13));
  }
  const Vec3 ahead{0, 0, 1};
  EXPECT_NE(buffer.Cell(camera, ahead), nullptr);
  // Another origin, a direction not of unit length, with a component too
  // small for the error model, or not finite: no cell.
  EXPECT_EQ(buffer.Cell({0, 0, 1e-7f}, ahead), nullptr);
  EXPECT_EQ(buffer.Cell({-0.0f, 0, 0}, ahead), nullptr);
  EXPECT_EQ(buffer.Cell(camera, {0, 0, 1.001f}), nullptr);
  EXPECT_EQ(buffer.Cell(camera, {1e-30f, 0, 1}), nullptr);
  EXPECT_EQ(buffer.Cell(camera, {0, std::nanf(""), 1}), nullptr);
  // A camera beyond the proof's values, or too little to cull: no grid.
  EXPECT_EQ(CameraBuffer(s, {3e7f, 0, 0}).Cell({3e7f, 0, 0}, ahead), nullptr);
  SceneBuilder few;
  for (int k = 0; k < 11; ++k) few.Sphere({static_cast<float>(k), 0, 10}, 0.25f);
  EXPECT_EQ(CameraBuffer(few.scene(), camera).Cell(camera, ahead), nullptr);
  // And the searches agree wherever the rays go.
  Tally tally;
  std::mt19937 random(2);
  std::uniform_real_distribution<float> any(-1, 1);
  for (int k = 0; k < 2000; ++k) {
    Compare(s, buffer, camera, {any(random), any(random), any(random)}, tally);
  }
  EXPECT_EQ(tally.differ, 0);
}

// With the margins set to 0 the buffer leaves out a sphere that a ray passes
// just outside of and that the exact test, by its rounding, still hits.
TEST(CameraBuffer, TheMarginIsNeeded) {
  constexpr int n = cells::kPerSide;
  std::mt19937 random(1);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto unitOf = [](const double(&v)[3]) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return std::array<double, 3>{v[0] / length, v[1] / length, v[2] / length};
  };
  int found = 0, tried = 0;
  for (int k = 0; k < 500; ++k) {
    const int cell = static_cast<int>(unit(random) * cells::kCount) % cells::kCount;
    const int face = cell / cells::kPerFace, a = face / 2;
    const int i = cell % n, j = cell / n % n;
    const auto point = [&](double ci, double cj) {
      double v[3];
      v[a] = face % 2 ? -1 : 1;
      v[(a + 1) % 3] = -1 + 2 * ci / n;
      v[(a + 2) % 3] = -1 + 2 * cj / n;
      return unitOf(v);
    };
    // The cell's centre and its corner farthest from it; the ray just inside
    // the cell at that corner, the sphere beyond it along the great circle
    // from the centre, `gap` outside the ray.
    const auto centre = point(i + 0.5, j + 0.5);
    std::array<double, 3> corner{};
    double widest = 2;
    for (const int ci : {i, i + 1}) {
      for (const int cj : {j, j + 1}) {
        const auto c = point(ci, cj);
        const double cosine = c[0] * centre[0] + c[1] * centre[1] + c[2] * centre[2];
        if (cosine < widest) {
          widest = cosine;
          corner = c;
        }
      }
    }
    double across[3];
    for (int axis = 0; axis < 3; ++axis) across[axis] = corner[axis] - widest * centre[axis];
    const auto away = unitOf(across);
    const double inside = 2e-7, distance = 1000, radius = 1;
    const double gap = 2e-3 + 2e-2 * unit(random);
    const double angle = std::asin((radius + gap) / distance);
    double w[3], toCentre[3];
    for (int axis = 0; axis < 3; ++axis) {
      w[axis] = corner[axis] * std::cos(inside) - away[axis] * std::sin(inside);
      toCentre[axis] = corner[axis] * std::cos(angle) + away[axis] * std::sin(angle);
    }
    SceneBuilder b;
    const Vec3 camera = ToVec3(unit(random) * 10, unit(random) * 10, unit(random) * 10);
    b.Sphere(ToVec3(camera.x + distance * toCentre[0], camera.y + distance * toCentre[1],
                    camera.z + distance * toCentre[2]),
             static_cast<float>(radius));
    const scene::Scene& s = b.scene();
    Vec3 d = ToVec3(w[0], w[1], w[2]);
    NormalizeVec3(d);
    if (cells::CellOf(d) != cell) continue;
    ++tried;
    const Hit full = NearestHit(s, camera, d);
    const CameraBuffer bare(s, camera, {0, 0}), widened(s, camera, kEveryScene);
    const Hit culled = NearestHit(s, &bare, camera, d);
    const Hit exact = NearestHit(s, &widened, camera, d);
    EXPECT_EQ(exact.kind, full.kind);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(exact.distance),
              std::bit_cast<std::uint32_t>(full.distance));
    if (full.kind != culled.kind) {
      EXPECT_EQ(full.kind, HitKind::kSphere);  // a hit the ray passes outside of
      ++found;
    }
  }
  EXPECT_GT(tried, 450);
  EXPECT_GT(found, 10) << "no grazing ray told the bare cells from the widened ones";
}

}  // namespace
}  // namespace tracer
