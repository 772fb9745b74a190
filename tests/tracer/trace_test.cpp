// TraceRay through small scenes, and its output step.
#include "tracer/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tracer/buffer_scenes.h"
#include "tracer/camera_buffer.h"
#include "tracer/light_buffer.h"
#include "tracer/scene_builder.h"

namespace tracer {
namespace {

using tracer_test::Opaque;
using tracer_test::TraceWorld;

struct Traced {
  RayColor color;
  Vec3 origin, direction;  // as TraceRay left them
};

Traced Trace(TraceWorld& world, Vec3 origin, Vec3 direction, std::int16_t depth = 0) {
  Traced t{{77, 77, 77}, origin, direction};
  TraceRay(world.Inputs(), t.origin, t.direction, t.color.red, t.color.green, t.color.blue, depth);
  return t;
}

::testing::AssertionResult SameColor(const RayColor& a, const RayColor& b) {
  if (a.red == b.red && a.green == b.green && a.blue == b.blue) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "(" << a.red << ", " << a.green << ", " << a.blue << ") vs (" << b.red << ", "
         << b.green << ", " << b.blue << ")";
}

RayColor Rgb(int r, int g, int b) {
  return {static_cast<std::int16_t>(r), static_cast<std::int16_t>(g), static_cast<std::int16_t>(b)};
}

TEST(ToRayColor, RoundsSpillsAndClamps) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float r, g, b;
    RayColor out;
  };
  const Case cases[] = {
      {40, 20, 10, Rgb(31, 37, 19)},           // red spills 2e - 1 into green, e into blue
      {10, 80, 10, Rgb(18, 63, 18)},           // 10 + 8.5 = 18.5 rounds to the even 18
      {-3, 5, 2, Rgb(0, 5, 2)},                // negative channels become 0
      {31.4f, 63.4f, 31.4f, Rgb(31, 63, 31)},  // rounds down: no spill
      {30.5f, 62.5f, 29.5f, Rgb(30, 62, 30)},  // halves to even
      {10, 20, 40, Rgb(19, 37, 31)},           // blue spills into green and red
      {40, 70, 10, Rgb(31, 63, 22)},           // green's test looks at its own rounded sum
      {1e6f, 0, 0, Rgb(31, 63, 31)},           // beyond 16 bits: held to the range, spills to white
      {-1e6f, 5, 5, Rgb(0, 5, 5)},
      {nan, 5, nan, Rgb(0, 5, 0)},
      {std::numeric_limits<float>::infinity(), 0, 0, Rgb(31, 63, 31)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameColor(ToRayColor(c.r, c.g, c.b), c.out)) << c.r << ", " << c.g << ", " << c.b;
  }
}

// The packets' output step, four sums at a time without a branch, against
// the one-ray step: every rounded triple around each threshold and clamp
// (far enough out that each spill crosses 0 and the maxima), the ends of the
// 16-bit range and beyond, halves, and what is not a number, in batches of
// every size.
TEST(ToRayColors, EachIsToRayColor) {
  std::vector<float> values;
  for (int v = -70; v <= 140; v += 3) values.push_back(static_cast<float>(v));
  for (const float v : {-32768.5f,
                        -32768.0f,
                        32767.0f,
                        32767.5f,
                        32768.0f,
                        1e6f,
                        -1e6f,
                        3e38f,
                        0.5f,
                        1.5f,
                        31.5f,
                        32.5f,
                        62.5f,
                        63.5f,
                        -0.5f,
                        -0.0f,
                        0.49999997f,
                        std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()}) {
    values.push_back(v);
  }
  std::vector<struct Rgb> sums;
  for (const float r : values) {
    for (const float g : values) {
      for (const float b : values) sums.push_back({r, g, b});
    }
  }
  for (const LanePath path : {LanePath::kFour, LanePath::kEight}) {
    if (!CanRunLanes(path)) continue;
    std::vector<RayColor> colors(sums.size());
    for (std::size_t first = 0, size = 1; first < sums.size();
         first += size, size = size % kMaxPacket + 1) {
      const int n = static_cast<int>(std::min(size, sums.size() - first));
      ToRayColors(&sums[first], n, &colors[first], path);
    }
    for (std::size_t i = 0; i < sums.size(); ++i) {
      ASSERT_TRUE(SameColor(colors[i], ToRayColor(sums[i].red, sums[i].green, sums[i].blue)))
          << static_cast<int>(path) << " lanes: " << sums[i].red << ", " << sums[i].green << ", "
          << sums[i].blue;
    }
  }
}

// Packets of 1 to kMaxPacket rays from the origin on every lane path give
// each ray TraceRay's colour.
void ExpectEachRayIsTraceRaysOwn(TraceWorld& world, const std::vector<Vec3>& directions) {
  for (const LanePath path : {LanePath::kOne, LanePath::kFour, LanePath::kEight}) {
    if (!CanRunLanes(path)) continue;
    TraceInputs in = world.Inputs();
    in.lanes = path;
    for (std::size_t first = 0, size = 1; first < directions.size();
         first += size, size = size % kMaxPacket + 1) {
      const int n = static_cast<int>(std::min(size, directions.size() - first));
      RayColor colors[kMaxPacket];
      TraceRays(in, {0, 0, 0}, &directions[first], n, colors);
      for (int i = 0; i < n; ++i) {
        const Traced want =
            Trace(world, {0, 0, 0}, directions[first + static_cast<std::size_t>(i)]);
        ASSERT_TRUE(SameColor(colors[i], want.color))
            << static_cast<int>(path) << " lanes, ray " << first + static_cast<std::size_t>(i);
      }
    }
  }
}

std::vector<Vec3> RandomDirections(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(-0.8f, 0.8f);
  std::vector<Vec3> directions;
  for (int k = 0; k < 400; ++k) directions.push_back({unit(random), unit(random), 1});
  return directions;
}

// A packet of rays on every lane path gives each ray TraceRay's colour, in
// a scene where rays pass through nested glass down to the depth limit and
// bounce between mirrors up to the bounce limit, with highlights, lit from
// several sides: every way a packet splits and joins again.
TEST(TraceRays, EachRayIsTraceRaysOwn) {
  TraceWorld world;
  scene::SurfaceProps glass = tracer_test::WithOpacity(0.4f);
  glass.specularExponent = 12;
  glass.specularStrength = 0.5f;
  scene::SurfaceProps mirror = Opaque(20, 40, 20);
  mirror.reflectivity = 0.9f;
  for (float r = 3; r >= 1; r -= 0.5f) world.builder.Sphere({0, 0, 10}, r, glass);
  world.builder.Plane({0, 0, -1}, -14, mirror);
  world.builder.Plane({0, 0, 1}, -2, mirror);
  world.builder.Box({-6, -2, 6}, {-4, 2, 8}, mirror);
  world.builder.Cylinder({4, -3, 9}, 1, 5, glass);
  world.builder.Light({0, 8, 0});
  world.builder.Light({-8, 0, 12});
  world.builder.Light({6, -4, 4});
  ExpectEachRayIsTraceRaysOwn(world, RandomDirections(7));
}

// The same with a score of lights, each in its own place and partly behind
// the spheres: a packet takes every light's shadows and highlights, however
// many there are.
TEST(TraceRays, EachRayIsTraceRaysOwnUnderManyLights) {
  TraceWorld world;
  scene::SurfaceProps shiny = Opaque(20, 40, 20);
  shiny.specularExponent = 20;
  shiny.specularStrength = 0.6f;
  for (int k = 0; k < 5; ++k)
    world.builder.Sphere({2.0f * static_cast<float>(k) - 4, 0, 10}, 0.9f, shiny);
  world.builder.Plane({0, 1, 0}, -1, shiny);
  for (int l = 0; l < 20; ++l) {
    world.builder.Light({static_cast<float>(l % 5) * 3 - 6, 4, static_cast<float>(l / 5) * 4 + 4},
                        4, 8, 4);
  }
  ExpectEachRayIsTraceRaysOwn(world, RandomDirections(11));
}

// The sums before rounding, bit for bit: a packet's colours on every lane
// path are the one ray's to the last bit, which the rounding to 5 and 6 bits
// would mostly hide. On the example scenes with the buffers the program
// builds and a bump map of random heights, from two camera positions, with
// neighbouring rays as a picture's packets hold them and rays all over the
// sphere of directions.
TEST(TraceRaysUnrounded, EachSumIsTheOneRaysBitForBitOnTheExampleScenes) {
  tables::LookupTables tables;
  tables::BuildAngleTables(tables);
  std::mt19937 random(31);
  scene::BumpMap bumps{};
  for (std::int16_t& h : bumps) h = static_cast<std::int16_t>(random() % 2001) - 1000;
  std::uniform_real_distribution<double> unit(-1, 1);
  const auto same = [](const tracer::Rgb& a, const tracer::Rgb& b) {
    return std::bit_cast<std::uint32_t>(a.red) == std::bit_cast<std::uint32_t>(b.red) &&
           std::bit_cast<std::uint32_t>(a.green) == std::bit_cast<std::uint32_t>(b.green) &&
           std::bit_cast<std::uint32_t>(a.blue) == std::bit_cast<std::uint32_t>(b.blue);
  };
  for (const auto& [name, s] : tracer_test::TestScenes()) {
    SCOPED_TRACE(name);
    const LightBuffer lights(s);
    for (const Vec3 camera : {Vec3{0, 0, 0}, Vec3{3, 2, -5}}) {
      const CameraBuffer cameraBuffer(s, camera);
      std::vector<Vec3> directions;
      for (int k = 0; k < 120; ++k) {
        const double u = unit(random), v = unit(random);
        for (int j = 0; j < 8; ++j) directions.push_back(tracer_test::ToVec3(u + j / 320.0, v, 1));
      }
      for (int k = 0; k < 400; ++k) {
        directions.push_back(tracer_test::ToVec3(unit(random), unit(random), unit(random)));
      }
      TraceInputs in{s, tables, bumps};
      in.lightBuffer = &lights;
      in.cameraBuffer = &cameraBuffer;
      for (const LanePath path : {LanePath::kFour, LanePath::kEight}) {
        if (!CanRunLanes(path)) continue;
        in.lanes = path;
        for (std::size_t first = 0, size = 8; first < directions.size();
             first += size, size = size % kMaxPacket + 1) {
          const int n = static_cast<int>(std::min(size, directions.size() - first));
          tracer::Rgb sums[kMaxPacket];
          TraceRaysUnrounded(in, camera, &directions[first], n, sums);
          for (int i = 0; i < n; ++i) {
            Vec3 o = camera, d = directions[first + static_cast<std::size_t>(i)];
            const tracer::Rgb want = TraceRayUnrounded(in, o, d, 0);
            ASSERT_TRUE(same(sums[i], want))
                << static_cast<int>(path) << " lanes, ray " << first + static_cast<std::size_t>(i)
                << ": " << sums[i].red << " " << sums[i].green << " " << sums[i].blue << " vs "
                << want.red << " " << want.green << " " << want.blue;
          }
        }
      }
    }
  }
}

TEST(TraceRay, AMissIsBlack) {
  TraceWorld world;
  world.builder.Sphere({10, 0, 10}, 1);
  world.builder.Light({0, 0, 0});
  const Traced t = Trace(world, {0, 0, 0}, {0, 0, 3});
  EXPECT_TRUE(SameColor(t.color, Rgb(0, 0, 0)));
  EXPECT_EQ(t.origin, (Vec3{0, 0, 0}));
  EXPECT_EQ(t.direction, (Vec3{0, 0, 1}));  // normalised in place
}

TEST(TraceRay, AtTheDepthLimitTheColourIsNotWritten) {
  TraceWorld world;
  world.builder.Sphere({0, 0, 10}, 5);
  world.builder.Light({0, 0, 0});
  for (const std::int16_t depth : {kMaxTraceDepth, static_cast<std::int16_t>(9)}) {
    EXPECT_TRUE(SameColor(Trace(world, {0, 0, 0}, {0, 0, 1}, depth).color, Rgb(77, 77, 77)));
  }
}

TEST(TraceRay, DirectLight) {
  // A light of (32, 64, 32) square on an unobstructed surface reproduces its
  // colour; the highlight adds the light colour times strength where the
  // mirrored light runs back along the ray.
  struct Case {
    std::string name;
    float strength, exponent;
    RayColor out;
  };
  const Case cases[] = {
      {"diffuse only", 0, 8, Rgb(20, 40, 10)},
      {"strength 0 whatever the exponent", 0, -3, Rgb(20, 40, 10)},
      {"head-on highlight", 0.25f, 8, Rgb(28, 56, 18)},
  };
  for (const Case& c : cases) {
    TraceWorld world;
    scene::SurfaceProps s = Opaque(20, 40, 10);
    s.specularStrength = c.strength;
    s.specularExponent = c.exponent;
    world.builder.Sphere({0, 0, 10}, 5, s);
    world.builder.Light({0, 0, 0});
    const Traced t = Trace(world, {0, 0, 0}, {0, 0, 1});
    EXPECT_TRUE(SameColor(t.color, c.out)) << c.name;
    EXPECT_EQ(t.origin, (Vec3{0, 0, 5})) << c.name;  // the last point reached
  }
}

TEST(TraceRay, LightsAddAndShadowsWeigh) {
  // Two lights of half strength make one whole; a half-opaque sphere in front
  // of one of them (two crossings, 0.25) takes three quarters of its share.
  TraceWorld world;
  world.builder.Sphere({0, 0, 10}, 5, Opaque(20, 40, 12));
  world.builder.Light({0, 0, 0}, 16, 32, 16);
  world.builder.Light({0, 0, -10}, 16, 32, 16);
  EXPECT_TRUE(SameColor(Trace(world, {0, 0, 0}, {0, 0, 1}).color, Rgb(20, 40, 12)));
  scene::SurfaceProps veil = Opaque();
  veil.opacity = 0.5f;
  world.builder.Sphere({0, 0, -3}, 1, veil);
  // red 20 * (16 + 16 * 0.25) / 32 = 12.5 -> 12, green 40 * (32 + 32 * 0.25) / 64
  // = 25, blue 12 * 20 / 32 = 7.5 -> 8.
  EXPECT_TRUE(SameColor(Trace(world, {0, 0, 0}, {0, 0, 1}).color, Rgb(12, 25, 8)));
}

TEST(TraceRay, EachOfManyLightsKeepsItsOwnShadow) {
  // Six lights, more than one shadow scan takes at once: five stand behind
  // an opaque sphere, one lights the point in full, whichever place it has.
  for (int lit = 1; lit <= 6; ++lit) {
    TraceWorld world;
    world.builder.Sphere({0, 0, 10}, 5, Opaque(20, 40, 12));
    world.builder.Sphere({0, 0, -3}, 1);
    for (int i = 1; i <= 6; ++i) {
      if (i == lit) {
        world.builder.Light({0, 0, 0});
      } else {
        world.builder.Light({0, 0, -10});
      }
    }
    EXPECT_TRUE(SameColor(Trace(world, {0, 0, 0}, {0, 0, 1}).color, Rgb(20, 40, 12)))
        << "light " << lit << " lit";
  }
}

class FloorTest : public ::testing::Test {
 protected:
  // A floor y = -1 seen from the origin at 45 degrees, hit near (0, -1, 1).
  RayColor Floor(scene::SurfaceProps s, Vec3 light) {
    TraceWorld world;
    world.builder.Plane({0, 1, 0}, -1, s);
    world.builder.Light(light);
    return Trace(world, {0, 0, 0}, {0, -1, 1}).color;
  }
};

TEST_F(FloorTest, APerfectMirrorFacingNothingShowsItsOwnColour) {
  scene::SurfaceProps matte = Opaque(20, 40, 20);
  scene::SurfaceProps mirror = matte;
  mirror.reflectivity = 1;
  const RayColor own = Floor(matte, {0, 5, 1});
  EXPECT_GT(own.red, 0);
  EXPECT_TRUE(SameColor(Floor(mirror, {0, 5, 1}), own));
}

TEST_F(FloorTest, NoHighlightWhereTheMirroredLightFacesAway) {
  // The light is behind the viewer and above: D.R < 0 gives s = 0, and no
  // exponent, zero or negative included, makes a highlight of that.
  scene::SurfaceProps plain = Opaque(20, 40, 20);
  const RayColor diffuse = Floor(plain, {0, 1, -10});
  EXPECT_GT(diffuse.green, 0);
  for (const float exponent : {0.0f, -2.0f, 5.0f}) {
    scene::SurfaceProps shiny = plain;
    shiny.specularStrength = 1;
    shiny.specularExponent = exponent;
    EXPECT_TRUE(SameColor(Floor(shiny, {0, 1, -10}), diffuse)) << "exponent " << exponent;
  }
}

TEST_F(FloorTest, ALightBehindTheSurfaceSubtracts) {
  EXPECT_TRUE(SameColor(Floor(Opaque(20, 40, 20), {0, -5, 1}), Rgb(0, 0, 0)));
}

TEST(TraceRay, ALightOnTheHitPointGivesNoLight) {
  TraceWorld world;
  scene::SurfaceProps s = Opaque(20, 40, 20);
  s.specularStrength = 1;
  s.specularExponent = 0;
  world.builder.Plane({0, 1, 0}, 0, s);
  world.builder.Light({0, 0, 0});  // exactly where the ray meets the floor
  const Traced t = Trace(world, {0, 5, 0}, {0, -1, 0});
  EXPECT_EQ(t.origin, (Vec3{0, 0, 0}));
  EXPECT_TRUE(SameColor(t.color, Rgb(0, 0, 0)));
}

// A half-mirror sphere lit head-on whose mirrored ray comes back to a matte
// plane behind the viewer: the second pass replaces half of the first.
TEST(TraceRay, MirrorPassesBlendByWeight) {
  TraceWorld world;
  scene::SurfaceProps halfMirror = Opaque(20, 40, 10);
  halfMirror.reflectivity = 0.5f;
  world.builder.Sphere({0, 0, 10}, 5, halfMirror);
  world.builder.Plane({0, 0, 1}, -10, Opaque(10, 20, 30));  // z = -10, facing +z
  world.builder.Light({0, 0, 0});
  const Traced t = Trace(world, {0, 0, 0}, {0, 0, 1});
  EXPECT_TRUE(SameColor(t.color, Rgb(15, 30, 20)));
  EXPECT_EQ(t.origin, (Vec3{0, 0, -10}));
}

TEST(TraceRay, TwoFacingMirrorsStopAfterSixteenPasses) {
  TraceWorld world;
  scene::SurfaceProps mirror = Opaque();
  mirror.reflectivity = 1;
  world.builder.Plane({0, 0, -1}, -10, mirror);  // z = 10, facing -z
  world.builder.Plane({0, 0, 1}, -10, mirror);   // z = -10, facing +z
  world.builder.Light({0, 0, 0});
  // Each pass moves the ray 2 units along x (the first, from z = 0, 1 unit):
  // the 16th pass ends on the second plane at x = 31.
  const Traced t = Trace(world, {0, 0, 0}, {0.1f, 0, 1});
  EXPECT_NEAR(t.origin.x, 31, 1e-3);
  EXPECT_NEAR(t.origin.z, -10, 1e-4);
  EXPECT_GT(t.direction.z, 0);  // already mirrored for a pass that is not run
}

class TransparencyTest : public ::testing::Test {
 protected:
  // A lit wall z = 20 with a clear (opacity 0) sphere in front of it.
  RayColor Through(float sphereRadius, std::int16_t depth) {
    TraceWorld world;
    scene::SurfaceProps clear = Opaque(31, 63, 31);
    clear.opacity = 0;
    if (sphereRadius > 0) world.builder.Sphere({0, 0, 10}, sphereRadius, clear);
    world.builder.Plane({0, 0, -1}, -20, Opaque(20, 40, 20));
    world.builder.Light({0, 0, 0});
    return Trace(world, {0, 0, 0}, {0, 0, 1}, depth).color;
  }
};

TEST_F(TransparencyTest, OpacityZeroShowsOnlyWhatIsBehind) {
  const RayColor wall = Through(0, 0);
  EXPECT_TRUE(SameColor(wall, Rgb(20, 40, 20)));
  EXPECT_TRUE(SameColor(Through(2, 0), wall));
}

TEST_F(TransparencyTest, ATransmittedRayAtTheDepthLimitIsBlack) {
  EXPECT_TRUE(SameColor(Through(2, 3), Rgb(0, 0, 0)));
}

TEST_F(TransparencyTest, AnObjectThinnerThanOneUnitShowsNoBackSurface) {
  // At depth 2 the transmitted ray (depth 3) of a thin sphere starts beyond
  // it and reaches the wall; in a thick one it meets the back surface, whose
  // own transmitted ray is at the depth limit.
  EXPECT_TRUE(SameColor(Through(0.4f, 2), Rgb(20, 40, 20)));
  EXPECT_TRUE(SameColor(Through(2, 2), Rgb(0, 0, 0)));
}

// A cylinder or cone of height 0 is a disc; seen from below it looks like the
// base of the same object with a height, texture coordinates included.
TEST(TraceRay, ZeroHeightObjectsLookLikeTheirBase) {
  const auto base = [](bool cone, float height) {
    TraceWorld world;
    scene::TextureTexels texels;
    texels.fill(200);
    scene::SurfaceProps s = Opaque();
    s.textureSlot = static_cast<std::int16_t>(world.builder.Texture(texels));
    if (cone) {
      world.builder.Cone({0, -1, 12}, 3, height, s);
    } else {
      world.builder.Cylinder({0, -1, 12}, 3, height, s);
    }
    world.builder.Light({0, -10, 12});
    return Trace(world, {0.5f, -5, 12}, {0, 1, 0}).color;
  };
  for (const bool cone : {false, true}) {
    const RayColor withHeight = base(cone, 1);
    EXPECT_GT(withHeight.green, 40) << (cone ? "cone" : "cylinder");
    EXPECT_TRUE(SameColor(base(cone, 0), withHeight)) << (cone ? "cone" : "cylinder");
  }
}

}  // namespace
}  // namespace tracer
