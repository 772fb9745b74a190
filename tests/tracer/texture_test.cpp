// Bilinear texture samples, bump-map slopes and the bump tilt of normals.
#include "tracer/texture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "tracer/angles.h"

namespace tracer {
namespace {

constexpr int kPlaneSize = scene::kImageSize * scene::kImageSize;

// Texel of plane c (0 red, 1 green, 2 blue), u-index a, v-index b.
std::int16_t& Texel(scene::TextureTexels& t, int c, int a, int b) {
  return t[c * kPlaneSize + b + scene::kImageSize * a];
}

// Every texel of every plane holds `value`, except those set afterwards.
std::unique_ptr<scene::TextureTexels> Filled(std::int16_t value) {
  auto texels = std::make_unique<scene::TextureTexels>();
  texels->fill(value);
  return texels;
}

std::int16_t& Height(scene::BumpMap& map, int a, int b) { return map[a + scene::kImageSize * b]; }

TEST(SampleTexture, WholeCoordinatesReadOneTexel) {
  auto texels = Filled(0);
  Texel(*texels, 0, 3, 5) = 100;  // red 12 after the division by 8
  Texel(*texels, 1, 3, 5) = 100;  // green 25 after the division by 4
  Texel(*texels, 2, 3, 5) = 255;  // blue 31
  Texel(*texels, 0, 5, 3) = 200;  // the transposed texel must not be read
  struct Case {
    float u, v;
  };
  const Case cases[] = {{3, 5}, {67, 5}, {3, 69}, {-61, -59}};
  for (const Case& c : cases) {
    const auto color = SampleTexture(*texels, c.u, c.v);
    EXPECT_EQ(color, (std::array<std::int16_t, 3>{12, 25, 31})) << "u=" << c.u << " v=" << c.v;
  }
}

TEST(SampleTexture, NegativeCoordinatesWrapBelowZero) {
  // u = -0.25 lies in cell 63: texel 63 weighs 0.25 and texel 0 0.75.
  auto texels = Filled(0);
  for (int c = 0; c < 3; ++c) {
    Texel(*texels, c, 63, 5) = 100;
    Texel(*texels, c, 0, 5) = 20;
  }
  EXPECT_EQ(SampleTexture(*texels, -0.25f, 5), (std::array<std::int16_t, 3>{5, 10, 5}));
}

TEST(SampleTexture, RoundsTheBlendHalfToEvenThenTruncates) {
  struct Case {
    std::int16_t left, right;  // texels (10, 5) and (11, 5), blended half and half
    std::int16_t red;
  };
  const Case cases[] = {
      {7, 8, 1},  // 7.5 rounds to 8: red 1
      {6, 7, 0},  // 6.5 rounds to 6: red 0
      {255, 255, 31},
      {-16, -16, -2},  // outside 0..255 passes through; division truncates towards 0
      {-12, -12, -1},
      {400, 400, 50},
  };
  for (const Case& c : cases) {
    auto texels = Filled(0);
    Texel(*texels, 0, 10, 5) = c.left;
    Texel(*texels, 0, 11, 5) = c.right;
    EXPECT_EQ(SampleTexture(*texels, 10.5f, 5)[0], c.red) << c.left << "/" << c.right;
  }
}

TEST(SampleTexture, FourFullTexelsGiveFullChannels) {
  auto texels = Filled(255);
  EXPECT_EQ(SampleTexture(*texels, 20.3f, 40.7f), (std::array<std::int16_t, 3>{31, 63, 31}));
  // The cell at the wrap edge blends texels 63 and 0 of both axes.
  EXPECT_EQ(SampleTexture(*texels, 63.5f, 63.5f), (std::array<std::int16_t, 3>{31, 63, 31}));
}

TEST(SampleTexture, NonFiniteCoordinatesGiveDefinedColours) {
  auto texels = Filled(255);
  for (const float u :
       {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 3e20f}) {
    const auto color = SampleTexture(*texels, u, 1);
    for (const std::int16_t c : color) EXPECT_TRUE(c >= 0 && c <= 63) << "u=" << u;
  }
}

TEST(BumpGradient, FlatMapHasNoSlope) {
  scene::BumpMap map;
  map.fill(77);
  for (const float strength : {0.5f, 1.0f, 40.0f, -3.0f}) {
    const BumpSlope slope = BumpGradient(map, 12.3f, -7.8f, strength);
    EXPECT_EQ(slope.gu, 0) << strength;
    EXPECT_EQ(slope.gv, 0) << strength;
  }
}

TEST(BumpGradient, CentralDifferencesTimesStrength) {
  // Height a + 3b away from the wrap: dx = H(a-1) - H(a+1) = -2, dy = -6.
  scene::BumpMap map{};
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) Height(map, a, b) = static_cast<std::int16_t>(a + 3 * b);
  }
  const BumpSlope slope = BumpGradient(map, 10.25f, 20.5f, 1.5f);
  EXPECT_EQ(slope.gu, -3);
  EXPECT_EQ(slope.gv, -9);
  // At u-index 0 the left neighbour wraps to 63: dx = 63 - 1 = 62 there,
  // blended half and half with dx = -2 at index 1.
  const BumpSlope wrapped = BumpGradient(map, 0.5f, 20, 1);
  EXPECT_EQ(wrapped.gu, 30);
}

TEST(BumpGradient, ExtremeHeightsDoNotOverflow) {
  scene::BumpMap map{};
  Height(map, 9, 4) = -32768;
  Height(map, 11, 4) = 32767;
  Height(map, 10, 3) = 32767;
  Height(map, 10, 5) = -32768;
  const BumpSlope slope = BumpGradient(map, 10, 4, 1);
  EXPECT_EQ(slope.gu, -65535);
  EXPECT_EQ(slope.gv, 65535);
}

class PerturbNormalTest : public ::testing::Test {
 protected:
  void SetUp() override { tables::BuildAngleTables(tables_); }
  tables::LookupTables tables_;
  scene::BumpMap map_{};
};

TEST_F(PerturbNormalTest, FlatMapSnapsToTheAngleGrid) {
  // Straight up comes back at elevation 63, 1/256 of a turn off vertical.
  Vec3 up{0, 1, 0};
  PerturbNormal(tables_, map_, 5, 5, up, 1);
  EXPECT_EQ(up, AnglesToDirection(tables_, 191, 63));
  EXPECT_LT(up.y, 1);
  EXPECT_GT(up.y, 0.999f);
  Vec3 forward{0, 0, 1};
  PerturbNormal(tables_, map_, 5, 5, forward, 1);
  EXPECT_EQ(forward, (Vec3{0, 0, 1}));
}

TEST_F(PerturbNormalTest, SlopeAlongUTiltsElevationAndAlongVTurnsAzimuth) {
  // A slope of 2 along u only (heights -a): the elevation rises by 2 steps.
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) Height(map_, a, b) = static_cast<std::int16_t>(-a);
  }
  Vec3 n{0, 0, 1};
  PerturbNormal(tables_, map_, 20, 20, n, 1);
  EXPECT_EQ(n, AnglesToDirection(tables_, 0, 2));
  // A slope of 4 along v (heights -2b, strength 1) turns the azimuth by 4.
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) Height(map_, a, b) = static_cast<std::int16_t>(-2 * b);
  }
  n = {0, 0, 1};
  PerturbNormal(tables_, map_, 20, 20, n, 1);
  EXPECT_EQ(n, AnglesToDirection(tables_, 4, 0));
  // A negative strength tilts the other way.
  n = {0, 0, 1};
  PerturbNormal(tables_, map_, 20, 20, n, -1);
  EXPECT_EQ(n, AnglesToDirection(tables_, -4, 0));
}

}  // namespace
}  // namespace tracer
