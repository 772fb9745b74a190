// Camera paths, poses between the tables' angles, and the turntable: the
// keyframe reader's messages, the camera between keys, and the bases and
// angles the frames are traced with.
#include "display/camera_path.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "display/turntable.h"
#include "exact_math/exact_math.h"
#include "tables/tables.h"

namespace display {
namespace {

tables::LookupTables Tables() {
  tables::LookupTables t;
  tables::BuildAngleTables(t);
  return t;
}

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(CameraPathReader, KeysCommentsAndBlankLines) {
  const CameraPathRead read = ReadCameraPath(
      "# a fly-by\r\n0 0 6 -40 8 0\r\n\n  10\t1.5 +6 -3e1 -8.25 300 # turn\n", "p.txt");
  ASSERT_TRUE(read.path) << read.error;
  ASSERT_EQ(read.path->keys.size(), 2u);
  const CameraKey& k = read.path->keys[1];
  EXPECT_EQ(k.frame, 10);
  EXPECT_EQ(k.Xcam, 1.5);
  EXPECT_EQ(k.Ycam, 6);
  EXPECT_EQ(k.Zcam, -30);
  EXPECT_EQ(k.Xang, -8.25);
  EXPECT_EQ(k.Yang, 300);
  EXPECT_EQ(read.path->LastFrame(), 10);
}

TEST(CameraPathReader, BadLinesNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* message;  // the start of the error
  };
  const Case cases[] = {
      {"0 0 0 0 0 0\n5 1 2 3 4\n", "p.txt:2: a key is six values"},
      {"0 0 0 0 0 0 0\n", "p.txt:1: a key is six values"},
      {"# x\n-1 0 0 0 0 0\n", "p.txt:2: FRAME needs a whole number from 0 to 999999"},
      {"1.5 0 0 0 0 0\n", "p.txt:1: FRAME needs a whole number"},
      {"0 0 zero 0 0 0\n", "p.txt:1: Y needs a number from -32768 to 32767, not \"zero\""},
      {"0 0 0 40000 0 0\n", "p.txt:1: Z needs a number"},
      {"0 0 0 0 0 nan\n", "p.txt:1: YANG needs a number"},
      {"0 0 0 0 1,5 0\n", "p.txt:1: XANG needs a number"},
      {"0 0 0 0 0 0\n8 0 0 0 0 0\n8 1 1 1 1 1\n",
       "p.txt:3: frame 8 comes after frame 8: the frames must ascend"},
      {"5 0 0 0 0 0\n2 0 0 0 0 0\n", "p.txt:2: frame 2 comes after frame 5"},
      {"# nothing\n\n", "p.txt: no keyframes"},
      {"", "p.txt: no keyframes"},
  };
  for (const Case& c : cases) {
    const CameraPathRead read = ReadCameraPath(c.text, "p.txt");
    EXPECT_FALSE(read.path) << c.text;
    EXPECT_EQ(read.error.rfind(c.message, 0), 0u) << c.text << " gave: " << read.error;
  }
}

TEST(CameraPath, KeysExactlyAndLinearBetween) {
  // Positions a float cannot hold, so that a key's own frame must give the
  // key's value rounded once, as --camera rounds it.
  const CameraPathRead read = ReadCameraPath("2 0.1 0 0 10 250\n6 0.3 8 -4 20 6\n9 1 1 1 1 1", "p");
  ASSERT_TRUE(read.path);
  const CameraPath& path = *read.path;
  struct Case {
    int frame;
    float x, y, z;
    double xang, yang;
  };
  const Case cases[] = {
      {0, 0.1f, 0, 0, 10, 250},  // before the first key: the first key
      {2, 0.1f, 0, 0, 10, 250},
      {4, static_cast<float>(0.1 + (0.3 - 0.1) * 0.5), 4, -2, 15, 256},  // 250 -> 6 the short way
      {5, static_cast<float>(0.1 + (0.3 - 0.1) * 0.75), 6, -3, 17.5, 259},
      {6, 0.3f, 8, -4, 20, 6},
      {9, 1, 1, 1, 1, 1},
      {12, 1, 1, 1, 1, 1},  // after the last
  };
  for (const Case& c : cases) {
    const CameraPose p = path.PoseAt(c.frame);
    EXPECT_EQ(Bits(p.Xcam), Bits(c.x)) << "frame " << c.frame;
    EXPECT_EQ(p.Ycam, c.y) << "frame " << c.frame;
    EXPECT_EQ(p.Zcam, c.z) << "frame " << c.frame;
    EXPECT_EQ(p.Xang, c.xang) << "frame " << c.frame;
    EXPECT_EQ(p.Yang, c.yang) << "frame " << c.frame;
  }
}

TEST(CameraPath, AnglesGoTheShorterWayRound) {
  struct Case {
    double from, to, middle;
  };
  // A half turn either way goes up.
  const Case cases[] = {
      {0, 100, 50}, {0, 200, -28}, {200, 0, 228}, {-10, 10, 0},
      {0, 128, 64}, {128, 0, 192}, {10, 522, 10}};  // 512 is two whole turns: no move
  for (const Case& c : cases) {
    CameraPath path;
    path.keys = {{0, 0, 0, 0, 0, c.from}, {2, 0, 0, 0, 0, c.to}};
    EXPECT_EQ(path.PoseAt(1).Yang, c.middle) << c.from << " -> " << c.to;
    path.keys = {{0, 0, 0, 0, c.from, 0}, {2, 0, 0, 0, c.to, 0}};
    EXPECT_EQ(path.PoseAt(1).Xang, c.middle) << c.from << " -> " << c.to;
  }
}

TEST(CameraPose, WholeAnglesAreTheTablesEntriesAndOthersTheirFormula) {
  const tables::LookupTables t = Tables();
  for (int a = -300; a <= 600; ++a) {
    const CameraBasis pose = CameraBasisOf(t, {0, 0, 0, static_cast<double>(a), 0});
    const CameraBasis still =
        LookUpCameraBasis(t, scene::Camera{0, 0, 0, static_cast<std::int16_t>(a), 0});
    ASSERT_EQ(Bits(pose.sX), Bits(still.sX)) << a;
    ASSERT_EQ(Bits(pose.cX), Bits(still.cX)) << a;
  }
  const double pi = static_cast<double>(3.141593f);
  for (const double a : {0.5, 10.25, 255.75, -0.5, 300.125}) {
    const double turn = a - 256 * std::floor(a / 256);
    const CameraBasis b = CameraBasisOf(t, {0, 0, 0, 0, a});
    const double radians = (2.0 * turn) * pi / 256.0;
    EXPECT_EQ(Bits(b.sY), Bits(static_cast<float>(exact_math::Sin(radians)))) << a;
    EXPECT_EQ(Bits(b.cY), Bits(static_cast<float>(exact_math::Cos(radians)))) << a;
  }
  // An angle a hair below a whole turn rounds to 0, never to index 256.
  const CameraBasis tiny = CameraBasisOf(t, {0, 0, 0, -1e-30, 0});
  EXPECT_EQ(tiny.cX, 1.0f);
}

TEST(CameraAim, AnglesTowardsADirection) {
  struct Case {
    double dx, dy, dz;
    double xang, yang;
  };
  const Case cases[] = {
      {0, 0, 5, 0, 0},    {-3, 0, 0, 0, 64},  {3, 0, 0, 0, -64}, {0, 0, -2, 0, 128},
      {-1, 0, -1, 0, 96}, {1, 0, -1, 0, -96}, {0, -4, 4, 32, 0}, {0, 4, 4, -32, 0},
      {0, -7, 0, 64, 11},  // straight down keeps the given Yang
      {0, 0, 0, 5, 11},    // no direction keeps both
  };
  for (const Case& c : cases) {
    const CameraAngles a = AnglesTowards(c.dx, c.dy, c.dz, {5, 11});
    EXPECT_NEAR(a.Xang, c.xang, 1e-5) << c.dx << " " << c.dy << " " << c.dz;
    EXPECT_NEAR(a.Yang, c.yang, 1e-5) << c.dx << " " << c.dy << " " << c.dz;
  }
  // The still rounds as the editor's fields hold angles.
  const scene::Camera still = LookingAt(scene::Camera{0, 0, 0, 0, 0}, Point{-1, -1, 3});
  EXPECT_EQ(still.Yang, 13);  // 13.11...
  EXPECT_EQ(still.Xang, 12);  // 12.41...
}

TEST(Turntable, SceneMiddleLeavesOutPlanesLightsAndInfiniteValues) {
  scene::Scene s;
  s.counts.sphereCount = 1;
  s.spheres.push_back({{0, 1, 0}, 1, {}});  // x -1..1, y 0..2
  s.counts.cylinderCount = 1;
  s.cylinders.push_back({{10, 0, 4}, -2, 6, {}});  // x 8..12, y 0..6, z 2..6
  s.counts.planeCount = 1;
  s.planes.push_back({{0, 1, 0}, -100, {}});
  s.counts.lightCount = 1;
  s.lights.push_back({{100, 100, 100}, {}});
  s.counts.boxCount = 1;
  s.boxes.push_back({{INFINITY, 0, 0}, {1, 1, 1}, {}});
  const Point c = SceneCentre(s);
  EXPECT_EQ(c.x, 5.5);
  EXPECT_EQ(c.y, 3);
  EXPECT_EQ(c.z, 2.5);
  EXPECT_EQ(SceneCentre(scene::Scene{}).x, 0);
}

TEST(Turntable, OneTurnLookingAtTheCentre) {
  const tables::LookupTables t = Tables();
  const Point centre{2, 1, 10};
  const scene::Camera start{2, 5, 0, 0, 0};
  const Turntable turntable(centre, start, 8);
  EXPECT_EQ(turntable.LastFrame(), 7);
  for (int f = 0; f < 8; ++f) {
    const CameraPose p = turntable.PoseAt(f);
    // At the start's height and distance, turned by f/8 of a turn.
    EXPECT_EQ(p.Ycam, 5.0f);
    EXPECT_NEAR(std::hypot(p.Xcam - centre.x, p.Zcam - centre.z), 10, 1e-5) << f;
    EXPECT_DOUBLE_EQ(p.Yang, 32.0 * f);
    // The centre ray points at the centre.
    const tracer::Vec3 d = CameraRayDirection(CameraBasisOf(t, p), 0, 0);
    const double tx = centre.x - p.Xcam, ty = centre.y - p.Ycam, tz = centre.z - p.Zcam;
    const double cross = std::hypot(d.y * tz - d.z * ty, d.z * tx - d.x * tz, d.x * ty - d.y * tx);
    EXPECT_LT(cross / std::hypot(tx, ty, tz), 1e-5) << "frame " << f;
    EXPECT_GT(d.x * tx + d.y * ty + d.z * tz, 0) << "frame " << f;
  }
  // Frame 0 is the start position itself.
  const CameraPose first = Turntable(centre, scene::Camera{0.1f, 5, -0.3f, 0, 0}, 3).PoseAt(0);
  EXPECT_EQ(first.Xcam, 0.1f);
  EXPECT_EQ(first.Zcam, -0.3f);
}

}  // namespace
}  // namespace display
