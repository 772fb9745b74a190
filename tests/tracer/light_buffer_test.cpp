// The light buffer: the shadow scan that tests only the casters of the
// segments' cells gives the full scan's factors bit for bit, on the example
// scenes and on segments built to be hard for it; and its margins are needed.
#include "tracer/light_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tracer/buffer_scenes.h"
#include "tracer/intersect.h"
#include "tracer/object_tables.h"
#include "tracer/scene_builder.h"
#include "tracer/vec_math.h"

namespace tracer {
namespace {

namespace fs = std::filesystem;
using tracer_test::Opaque;
using tracer_test::SceneBuilder;

// The buffer as the renderers build it, but for scenes of any size, so the
// culling is tested on small scenes too.
constexpr LightBuffer::Options kEveryScene{1, 0};

struct Tally {
  int queries = 0;
  int culled = 0;    // answered from the cells, not by the fallback
  int differ = 0;    // factors whose bits differ from the full scan's
  int shadowed = 0;  // queries where some factor is below 1
};

// The lights first .. first + count - 1 seen from the point, scanned with the
// buffer and without it; every factor compared by its bits.
void Compare(const scene::Scene& s, const LightBuffer& buffer, Vec3 point, int first, int count,
             Tally& tally) {
  Vec3 positions[kLightGroup];
  Vec3 d[kLightGroup] = {};
  float a[kLightGroup] = {};
  for (int l = 0; l < count; ++l) {
    positions[l] = s.lights[static_cast<std::size_t>(first + l)].position;
    d[l] = positions[l] - point;
    a[l] = DotVec3(d[l], d[l]);
  }
  float full[kLightGroup], culled[kLightGroup];
  LightTransmissions(s, nullptr, 0, point, positions, count, full);
  LightTransmissions(s, &buffer, first, point, positions, count, culled);
  const std::uint64_t* cells[kLightGroup];
  ++tally.queries;
  if (buffer.Cells(first, positions, Float4{d[0].x, d[1].x, d[2].x, d[3].x},
                   Float4{d[0].y, d[1].y, d[2].y, d[3].y}, Float4{d[0].z, d[1].z, d[2].z, d[3].z},
                   Float4{a[0], a[1], a[2], a[3]}, count, cells)) {
    ++tally.culled;
  }
  bool shadowed = false;
  for (int l = 0; l < count; ++l) {
    if (std::bit_cast<std::uint32_t>(full[l]) != std::bit_cast<std::uint32_t>(culled[l])) {
      ++tally.differ;
    }
    shadowed = shadowed || !(full[l] >= 1);
  }
  tally.shadowed += shadowed ? 1 : 0;
}

// Every light alone, the lights in the groups the shading takes (four from
// the first), and pairs from the second, so lanes of different cells meet.
void CompareAllGroups(const scene::Scene& s, const LightBuffer& buffer, Vec3 point, Tally& tally) {
  const int lights = RecordCount(s.lights, s.counts.lightCount);
  for (int l = 1; l <= lights; ++l) Compare(s, buffer, point, l, 1, tally);
  for (int first = 1; first <= lights; first += kLightGroup) {
    Compare(s, buffer, point, first, std::min(kLightGroup, lights - first + 1), tally);
  }
  for (int first = 2; first + 1 <= lights; first += 2) Compare(s, buffer, point, first, 2, tally);
}

using tracer_test::Kind;
using tracer_test::LoadSceneFile;
using tracer_test::TestScenes;
using tracer_test::ToVec3;

// The surface points of the light buffer's caster `bit`.
std::vector<Vec3> SurfacePoints(const scene::Scene& s, const LightBuffer& buffer, int bit,
                                double offset, std::mt19937& random) {
  const auto [kind, index] = buffer.Culled().ObjectOf(s, bit);
  return tracer_test::SurfacePoints(s, kind, index, offset, random);
}

// The box around the lights and the casters' bounds.
void SceneBox(const scene::Scene& s, const LightBuffer& buffer, double (&lo)[3], double (&hi)[3]) {
  for (int axis = 0; axis < 3; ++axis) {
    lo[axis] = INFINITY;
    hi[axis] = -INFINITY;
  }
  const auto take = [&](double x, double y, double z, double r) {
    const double p[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
      lo[axis] = std::min(lo[axis], p[axis] - r);
      hi[axis] = std::max(hi[axis], p[axis] + r);
    }
  };
  const int lights = RecordCount(s.lights, s.counts.lightCount);
  for (int l = 1; l <= lights; ++l) {
    const Vec3 p = s.lights[static_cast<std::size_t>(l)].position;
    take(p.x, p.y, p.z, 0);
  }
  for (int bit = 0; bit < buffer.Culled().Objects(); ++bit) {
    const Ball b = buffer.WidenedBound(s, 1, bit);
    take(b.x, b.y, b.z, 0);
  }
}

TEST(LightBuffer, ExampleScenesGiveTheFullScansFactors) {
  for (const auto& [name, s] : TestScenes()) {
    SCOPED_TRACE(name);
    const LightBuffer buffer(s, kEveryScene);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    double lo[3], hi[3];
    SceneBox(s, buffer, lo, hi);
    Tally tally;
    // Points anywhere in and around the scene.
    for (int k = 0; k < 3000; ++k) {
      double p[3];
      for (int axis = 0; axis < 3; ++axis) {
        const double margin = (hi[axis] - lo[axis]) * 0.2 + 1;
        p[axis] = lo[axis] - margin + (hi[axis] - lo[axis] + 2 * margin) * unit(random);
      }
      CompareAllGroups(s, buffer, ToVec3(p[0], p[1], p[2]), tally);
    }
    // Points on the surfaces seen from the camera's place and from points
    // of the scene, as the shading gets them.
    for (int k = 0; k < 3000; ++k) {
      Vec3 origin{0, 0, 0};
      if (k % 2 == 1) {
        origin =
            ToVec3(lo[0] + (hi[0] - lo[0]) * unit(random), lo[1] + (hi[1] - lo[1]) * unit(random),
                   lo[2] + (hi[2] - lo[2]) * unit(random));
      }
      Vec3 direction = ToVec3(2 * unit(random) - 1, 2 * unit(random) - 1,
                              k % 2 == 1 ? 2 * unit(random) - 1 : unit(random));
      NormalizeVec3(direction);
      const Hit hit = NearestHit(s, origin, direction);
      if (hit.kind == HitKind::kNone) continue;
      CompareAllGroups(s, buffer, origin + hit.distance * direction, tally);
    }
    // Segments grazing every caster's real surface, from just inside to
    // well outside, ending before it, near it and far beyond.
    const int lights = RecordCount(s.lights, s.counts.lightCount);
    for (int bit = 0; bit < buffer.Culled().Objects(); ++bit) {
      for (const double offset : {-1e-3, -1e-6, 0.0, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2}) {
        for (const Vec3 x : SurfacePoints(s, buffer, bit, offset, random)) {
          const int l = 1 + static_cast<int>(unit(random) * lights) % std::max(lights, 1);
          if (lights == 0) break;
          const Vec3 light = s.lights[static_cast<std::size_t>(l)].position;
          for (const float stretch : {0.995f, 1.005f, 1.5f, 3.0f}) {
            CompareAllGroups(s, buffer, light + stretch * (x - light), tally);
          }
        }
      }
    }
    EXPECT_EQ(tally.differ, 0);
    if (lights > 0 && buffer.Culled().Objects() > 0) {
      // The cells answered most queries, and many of them were shadowed:
      // the comparison is of culled scans that found something.
      EXPECT_GT(tally.culled, tally.queries / 2) << tally.queries;
      EXPECT_GT(tally.shadowed, tally.queries / 20) << tally.queries;
    }
  }
}

// The corners of cell `cell` of the layout CellOf reads: face 2a (+1 for the
// face looking down axis a), i along axis a + 1, j along a + 2.
Vec3 CellPoint(int cell, double i, double j) {
  const int face = cell / LightBuffer::kCellsPerFace;
  const int a = face / 2;
  double v[3];
  v[a] = face % 2 ? -1 : 1;
  v[(a + 1) % 3] = -1 + 2 * i / LightBuffer::kCellsPerSide;
  v[(a + 2) % 3] = -1 + 2 * j / LightBuffer::kCellsPerSide;
  return ToVec3(v[0], v[1], v[2]);
}

TEST(LightBuffer, CellsFollowTheirLayout) {
  // The centre of every cell, its corners nudged inwards, and the cube's
  // edges and corners land in the cell they belong to.
  constexpr int n = LightBuffer::kCellsPerSide;
  for (int cell = 0; cell < LightBuffer::kCells; ++cell) {
    const int i = cell % n, j = cell / n % n;
    EXPECT_EQ(LightBuffer::CellOf(CellPoint(cell, i + 0.5, j + 0.5)), cell);
    for (const double di : {1e-4, 1 - 1e-4}) {
      for (const double dj : {1e-4, 1 - 1e-4}) {
        EXPECT_EQ(LightBuffer::CellOf(CellPoint(cell, i + di, j + dj)), cell);
      }
    }
  }
  // The four-lane form names the same cells, lane by lane.
  std::mt19937 random(17);
  std::uniform_real_distribution<float> any(-1, 1);
  for (int k = 0; k < 10000; ++k) {
    Vec3 w[4];
    for (Vec3& v : w) v = {any(random), any(random), k % 3 == 0 ? 0.0f : any(random)};
    const Int4 lanes = cells::CellsOf(Float4{w[0].x, w[1].x, w[2].x, w[3].x},
                                      Float4{w[0].y, w[1].y, w[2].y, w[3].y},
                                      Float4{w[0].z, w[1].z, w[2].z, w[3].z});
    for (int l = 0; l < 4; ++l) EXPECT_EQ(lanes[l], cells::CellOf(w[l]));
  }
  // On a cube edge or corner the first largest component picks the face,
  // and the coordinate 1 is held to the last cell.
  EXPECT_EQ(LightBuffer::CellOf({1, 1, 1}), 0 * 256 + 15 * n + 15);
  EXPECT_EQ(LightBuffer::CellOf({-2, 2, -2}), 1 * 256 + 0 * n + 15);
  EXPECT_EQ(LightBuffer::CellOf({0, -3, 3}), 3 * 256 + 8 * n + 15);
  EXPECT_EQ(LightBuffer::CellOf({1e-30f, 0, -1}), 5 * 256 + 8 * n + 8);
}

// A crowd of casters within one word of bits and across several: each
// kind's bits start and end inside words and across them. Five lights, so
// the groups of four fill every lane with a cell of its own, and opacities
// whose products round differently in another order.
TEST(LightBuffer, ManyCastersSpanSeveralWords) {
  struct Crowd {
    int casters, words;
    int shadowedPart;  // at least this part of the queries is shadowed
  };
  for (const Crowd crowd : {Crowd{40, 1, 10}, Crowd{230, 4, 5}}) {
    SCOPED_TRACE(crowd.casters);
    SceneBuilder b;
    std::mt19937 random(13);
    std::uniform_real_distribution<double> unit(0, 1);
    constexpr float kOpacities[] = {0.75f, 0.3f, 0.55f, 0.9f, 0.4f};
    for (int k = 0; k < crowd.casters; ++k) {
      const Vec3 p = ToVec3(40 * unit(random) - 20, 6 * unit(random) - 3, 40 * unit(random));
      scene::SurfaceProps glass = Opaque();
      glass.opacity = kOpacities[k % 5];
      switch (k % 4) {
        case 0:
          b.Sphere(p, static_cast<float>(0.3 + unit(random)), glass);
          break;
        case 1:
          b.Box(p, p + ToVec3(unit(random), unit(random), unit(random)), glass);
          break;
        case 2:
          b.Cylinder(p, static_cast<float>(0.2 + 0.5 * unit(random)), 2, glass);
          break;
        default:
          b.Cone(p, static_cast<float>(0.3 + 0.7 * unit(random)), 1.5f, glass);
          break;
      }
    }
    b.Plane({0, 1, 0}, -4);
    b.Light({-10, 20, -5});
    b.Light({15, 8, 30});
    b.Light({0, 1, 20});
    b.Light({25, -2, 10});
    b.Light({-15, 5, 45});
    const scene::Scene& s = b.scene();
    const LightBuffer buffer(s, kEveryScene);
    ASSERT_EQ(buffer.Culled().Words(), crowd.words);
    Tally tally;
    for (int k = 0; k < 3000; ++k) {
      const Vec3 p = ToVec3(50 * unit(random) - 25, 10 * unit(random) - 4, 50 * unit(random) - 5);
      CompareAllGroups(s, buffer, p, tally);
    }
    EXPECT_EQ(tally.differ, 0);
    EXPECT_GT(tally.culled, tally.queries / 2);
    EXPECT_GT(tally.shadowed, tally.queries / crowd.shadowedPart);
  }
}

// Segments from a light whose directions lie on the cells' edges and the
// cube's edges and corners, through a crowd of casters.
TEST(LightBuffer, DirectionsOnCellAndCubeEdges) {
  SceneBuilder b;
  std::mt19937 random(5);
  tracer_test::AddRandomCrowd(b, 40, 10, random);
  b.Light({0.5f, 0.25f, -0.125f});
  b.Light({-3, 4, 2});
  const scene::Scene& s = b.scene();
  const LightBuffer buffer(s, kEveryScene);
  Tally tally;
  constexpr int n = LightBuffer::kCellsPerSide;
  for (int l = 1; l <= 2; ++l) {
    const Vec3 light = s.lights[static_cast<std::size_t>(l)].position;
    for (int cell = 0; cell < LightBuffer::kCells; ++cell) {
      const int i = cell % n, j = cell / n % n;
      for (const double nudge : {-1e-7, 0.0, 1e-7}) {
        for (const double length : {3.0, 12.0, 30.0}) {
          Vec3 w = CellPoint(cell, i + nudge, j + nudge);
          NormalizeVec3(w);
          CompareAllGroups(s, buffer, light + static_cast<float>(length) * w, tally);
        }
      }
    }
    for (const Vec3 w : {Vec3{1, 1, 1}, Vec3{-1, 1, -1}, Vec3{1, -1, 0}, Vec3{0, 1, 1},
                         Vec3{1, 1, 1 - 1e-7f}, Vec3{1 - 1e-7f, 1, 1}}) {
      for (const float length : {2.0f, 9.0f, 25.0f}) {
        CompareAllGroups(s, buffer, light + length * w, tally);
      }
    }
  }
  EXPECT_EQ(tally.differ, 0);
  EXPECT_GT(tally.culled, tally.queries / 2);
  EXPECT_GT(tally.shadowed, tally.queries / 20);
}

// Tangent to the widened ball of each caster and a little inside and
// outside it, from each light.
TEST(LightBuffer, SegmentsAtTheWidenedRadius) {
  for (const auto& [name, s] : TestScenes()) {
    SCOPED_TRACE(name);
    const LightBuffer buffer(s, kEveryScene);
    std::mt19937 random(3);
    Tally tally;
    const int lights = RecordCount(s.lights, s.counts.lightCount);
    for (int l = 1; l <= lights; ++l) {
      const Vec3 light = s.lights[static_cast<std::size_t>(l)].position;
      for (int bit = 0; bit < buffer.Culled().Objects(); ++bit) {
        const Ball ball = buffer.WidenedBound(s, l, bit);
        const double v[3] = {ball.x - light.x, ball.y - light.y, ball.z - light.z};
        // Segments from the tangent points and from twice as far.
        tracer_test::ForEachTangent(v, ball.radius, random, [&](const double(&t)[3], double reach) {
          for (const double stretch : {reach, 2 * reach}) {
            CompareAllGroups(s, buffer,
                             ToVec3(light.x + stretch * t[0], light.y + stretch * t[1],
                                    light.z + stretch * t[2]),
                             tally);
          }
        });
      }
    }
    EXPECT_EQ(tally.differ, 0);
    // Answered from the cells, not by the fallback: the comparison is of
    // culled scans.
    if (lights > 0 && buffer.Culled().Objects() > 0) {
      EXPECT_GT(tally.culled, tally.queries / 2) << tally.culled << " of " << tally.queries;
    }
  }
}

TEST(LightBuffer, LightsInsideABoundKeepItEverywhere) {
  SceneBuilder b;
  scene::SurfaceProps glass = Opaque();
  glass.opacity = 0.5f;
  b.Sphere({0, 0, 0}, 3, glass);          // light 1 inside it
  b.Box({4, -1, -1}, {10, 1, 1}, glass);  // light 2 outside the box, inside its ball
  b.Cylinder({0, -5, 8}, 1, 10, glass);   // light 3 beside the axis, inside its ball
  b.Sphere({0, 0, 20}, 1);
  b.Light({0.5f, 0.5f, 0.5f});
  b.Light({7, 1.5f, 0});
  b.Light({1.2f, -4, 8});
  const scene::Scene& s = b.scene();
  const LightBuffer buffer(s, kEveryScene);
  // Bits: the spheres 0 and 1, the box 2, the cylinder 3.
  const int inside[3] = {0, 2, 3};
  for (int l = 1; l <= 3; ++l) {
    for (int cell = 0; cell < LightBuffer::kCells; ++cell) {
      EXPECT_TRUE(buffer.Keeps(l, cell, inside[l - 1])) << "light " << l << " cell " << cell;
    }
  }
  // The far sphere is left out of most cells.
  int keeping = 0;
  for (int cell = 0; cell < LightBuffer::kCells; ++cell) keeping += buffer.Keeps(1, cell, 1);
  EXPECT_LT(keeping, LightBuffer::kCells / 50);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(-12, 25);
  Tally tally;
  for (int k = 0; k < 4000; ++k) {
    CompareAllGroups(s, buffer, ToVec3(unit(random), unit(random), unit(random)), tally);
  }
  EXPECT_EQ(tally.differ, 0);
  EXPECT_GT(tally.culled, tally.queries / 2);
}

TEST(LightBuffer, ValuesBeyondTheProofFallBack) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  SceneBuilder b;
  b.Sphere({0, 0, 10}, 1);
  b.Sphere({0, 0, 10}, kInf);       // bit 1: kept in every cell
  b.Sphere({1e30f, 0, 0}, 1);       // bit 2
  b.Box({0, 0, 5}, {kNaN, 1, 6});   // bit 3
  b.Cylinder({0, 0, 3}, 1, 3e25f);  // bit 4
  b.Cone({0, 0, 4}, 40, 2);         // bit 5: slope 20, beyond the proof's
  b.Cone({0, 0, 4}, 1, 0);          // bit 6: no side
  b.Light({0, 0, 0});
  b.Light({kInf, 0, 0});   // no grid
  b.Light({0, 1e25f, 0});  // no grid
  b.Light({0, 5, 20});
  const scene::Scene& s = b.scene();
  const LightBuffer buffer(s, kEveryScene);
  for (const int l : {1, 4}) {
    for (int bit = 1; bit <= 6; ++bit) {
      for (int cell = 0; cell < LightBuffer::kCells; cell += 7) {
        EXPECT_TRUE(buffer.Keeps(l, cell, bit)) << "light " << l << " caster " << bit;
      }
    }
  }
  Tally tally;
  // Points near, far beyond the bound, non-finite, on the light, and with a
  // segment component too small for the error model.
  for (const Vec3 p : {Vec3{0.5f, 0.5f, 20}, Vec3{0, 0, 1e9f}, Vec3{kNaN, 0, 0}, Vec3{0, 0, -kInf},
                       Vec3{0, 0, 0}, Vec3{1e-30f, 0, 30}, Vec3{0, 5, 20}, Vec3{3, -2, 15}}) {
    CompareAllGroups(s, buffer, p, tally);
  }
  EXPECT_EQ(tally.differ, 0);
  // Lights without a grid are not vouched for.
  const Vec3 positions[2] = {s.lights[2].position, s.lights[3].position};
  const Vec3 point{3, -2, 15};
  const Vec3 d0 = positions[0] - point, d1 = positions[1] - point;
  const std::uint64_t* cells[kLightGroup];
  EXPECT_FALSE(buffer.Cells(2, positions, Float4{d0.x, d1.x}, Float4{d0.y, d1.y},
                            Float4{d0.z, d1.z}, Float4{DotVec3(d0, d0), DotVec3(d1, d1)}, 2,
                            cells));
  // A light moved since the build is not vouched for.
  scene::Scene moved = s;
  moved.lights[1].position.x = 0.25f;
  Tally movedTally;
  CompareAllGroups(moved, buffer, {3, -2, 15}, movedTally);
  EXPECT_EQ(movedTally.differ, 0);
  EXPECT_EQ(movedTally.culled, 1);  // light 4 alone: every other query has light 1, 2 or 3
}

// Segments along a cone's slope, where the side's roots are worked with no
// accuracy left: the cells of those directions keep the cone from every
// light, and the factors are the full scan's.
TEST(LightBuffer, SegmentsAlongAConesSlope) {
  SceneBuilder b;
  scene::SurfaceProps glass = Opaque();
  glass.opacity = 0.5f;
  b.Cone({0, 0, 0}, 2, 5, glass);
  b.Cone({9, 1, 2}, 1, -3, glass);  // pointing down
  b.Sphere({30, 0, 30}, 1);
  b.Light({-4, 12, 3});
  b.Light({10, -6, -5});
  const scene::Scene& s = b.scene();
  const LightBuffer buffer(s, kEveryScene);
  std::mt19937 random(9);
  std::uniform_real_distribution<double> unit(0, 1);
  const double pi = std::acos(-1.0);
  Tally tally;
  for (int cone = 1; cone <= 2; ++cone) {
    const scene::Cone& c = s.cones[static_cast<std::size_t>(cone)];
    const double slope = std::atan(std::fabs(c.radius / c.height));
    for (int l = 1; l <= 2; ++l) {
      const Vec3 light = s.lights[static_cast<std::size_t>(l)].position;
      for (int k = 0; k < 400; ++k) {
        // A direction at the slope's angle to the axis (either way along
        // it), a hair off it, and the segment from the light that way.
        const double off = (k % 5 - 2) * 1e-4;
        const double angle = slope + off, phi = 2 * pi * unit(random);
        const double up = k % 2 == 0 ? 1 : -1;
        const Vec3 w = ToVec3(std::sin(angle) * std::cos(phi), up * std::cos(angle),
                              std::sin(angle) * std::sin(phi));
        const int cell = LightBuffer::CellOf(w);
        if (off == 0) {
          EXPECT_TRUE(
              buffer.Keeps(l, cell, buffer.Culled().First(scene::ObjectKind::kCone) + cone - 1))
              << cell;
        }
        const float length = static_cast<float>(5 + 25 * unit(random));
        CompareAllGroups(s, buffer, light + length * w, tally);
        // And segments parallel to the slope through the cone itself.
        const double t = unit(random);
        const Vec3 through =
            ToVec3(c.position.x + c.radius * (1 - t) * std::cos(phi), c.position.y + c.height * t,
                   c.position.z + c.radius * (1 - t) * std::sin(phi));
        CompareAllGroups(s, buffer, through + length * w, tally);
        CompareAllGroups(s, buffer, through - length * w, tally);
      }
    }
  }
  EXPECT_EQ(tally.differ, 0);
  EXPECT_GT(tally.culled, tally.queries / 2);
  EXPECT_GT(tally.shadowed, tally.queries / 20);
}

// A scene with little to cull gets no grid as the renderers build the
// buffer: its full scan costs no more than the lookup.
TEST(LightBuffer, SmallScenesAreScannedInFull) {
  for (const auto& [spheres, cones, grid] : {std::tuple{11, 0, false}, std::tuple{12, 0, true},
                                             std::tuple{7, 1, false}, std::tuple{8, 1, true}}) {
    SceneBuilder b;
    for (int k = 0; k < spheres; ++k) b.Sphere({static_cast<float>(3 * k), 0, 20}, 1);
    for (int k = 0; k < cones; ++k) b.Cone({0, -5, 10}, 1, 2);
    b.Light({0, 10, 0});
    const LightBuffer buffer(b.scene());
    const Vec3 light = b.scene().lights[1].position;
    const Vec3 d = light - Vec3{1, 1, 30};
    const std::uint64_t* cells[kLightGroup];
    EXPECT_EQ(buffer.Cells(1, &light, Float4{} + d.x, Float4{} + d.y, Float4{} + d.z,
                           Float4{} + DotVec3(d, d), 1, cells),
              grid)
        << spheres << " spheres, " << cones << " cones";
  }
}

// With the margins set to 0 the buffer leaves out a sphere that a segment
// passes just outside of and that the exact test, by its rounding, still
// finds: the margins are what keeps the factors exact.
TEST(LightBuffer, TheMarginIsNeeded) {
  // A unit sphere 1000 away from the light: the sphere test's discriminant
  // cancels to an error of about 2^-24 * 1000^2, so a segment passing about
  // 0.01 outside can count a crossing.
  constexpr int n = LightBuffer::kCellsPerSide;
  std::mt19937 random(1);
  std::uniform_real_distribution<double> unit(0, 1);
  int found = 0, tried = 0;
  for (int k = 0; k < 500; ++k) {
    const int cell = static_cast<int>(unit(random) * LightBuffer::kCells) % LightBuffer::kCells;
    const int i = cell % n, j = cell / n % n;
    // The cell's centre and the corner farthest from it (in angle).
    const auto unitOf = [](Vec3 v) {
      const double length = std::sqrt(double{v.x} * v.x + double{v.y} * v.y + double{v.z} * v.z);
      return std::array<double, 3>{v.x / length, v.y / length, v.z / length};
    };
    const auto centre = unitOf(CellPoint(cell, i + 0.5, j + 0.5));
    std::array<double, 3> corner{};
    double widest = 2;
    for (const int ci : {i, i + 1}) {
      for (const int cj : {j, j + 1}) {
        const auto c = unitOf(CellPoint(cell, ci, cj));
        const double cosine = c[0] * centre[0] + c[1] * centre[1] + c[2] * centre[2];
        if (cosine < widest) {
          widest = cosine;
          corner = c;
        }
      }
    }
    // w just inside the cell at that corner; the sphere's centre further
    // along the great circle from the centre through the corner, so the ray
    // along w passes the sphere `gap` outside it.
    std::array<double, 3> away{};  // unit, across the corner, away from the centre
    for (int axis = 0; axis < 3; ++axis) away[axis] = corner[axis] - widest * centre[axis];
    const double awaySize = std::sqrt(away[0] * away[0] + away[1] * away[1] + away[2] * away[2]);
    for (double& c : away) c /= awaySize;
    const double inside = 2e-7, distance = 1000, radius = 1;
    const double gap = 2e-3 + 2e-2 * unit(random);
    const double angle = std::asin((radius + gap) / distance);
    std::array<double, 3> w{}, toCentre{};
    for (int axis = 0; axis < 3; ++axis) {
      // Rotations within the plane of corner and away.
      w[axis] = corner[axis] * std::cos(inside) - away[axis] * std::sin(inside);
      toCentre[axis] = corner[axis] * std::cos(angle) + away[axis] * std::sin(angle);
    }
    SceneBuilder b;
    const Vec3 light = ToVec3(unit(random) * 10, unit(random) * 10, unit(random) * 10);
    b.Sphere(ToVec3(light.x + distance * toCentre[0], light.y + distance * toCentre[1],
                    light.z + distance * toCentre[2]),
             static_cast<float>(radius));
    b.Light(light);
    const scene::Scene& s = b.scene();
    const Vec3 point = ToVec3(light.x + 2 * distance * w[0], light.y + 2 * distance * w[1],
                              light.z + 2 * distance * w[2]);
    if (LightBuffer::CellOf(point - light) != cell) continue;
    ++tried;
    const float full = LightTransmission(s, point, light);
    const LightBuffer bare(s, {0, 0}), widened(s, kEveryScene);
    float culled = 1, exact = 1;
    LightTransmissions(s, &bare, 1, point, &light, 1, &culled);
    LightTransmissions(s, &widened, 1, point, &light, 1, &exact);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(exact), std::bit_cast<std::uint32_t>(full));
    if (full != culled) {
      // The segment really passes outside the sphere.
      EXPECT_EQ(culled, 1);
      EXPECT_EQ(full, 0);
      ++found;
    }
  }
  EXPECT_GT(tried, 450);
  EXPECT_GT(found, 10) << "no grazing segment told the bare cells from the widened ones";
}

}  // namespace
}  // namespace tracer
