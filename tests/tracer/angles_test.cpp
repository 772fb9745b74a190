// The quantised angle rules: table indices, the angle of a 2-D vector with
// its 63/191 verticals, and directions to azimuth/elevation and back.
#include "tracer/angles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "tables/tables.h"

namespace tracer {
namespace {

class AngleTest : public ::testing::Test {
 protected:
  void SetUp() override { tables::BuildAngleTables(tables_); }
  tables::LookupTables tables_;
};

TEST(AngleIndex, RoundsHalfToEvenAndWraps) {
  struct Case {
    float in;
    int out;
  };
  const Case cases[] = {
      {-1, 255},     {256, 0},      {0.5f, 0},  {1.5f, 2},           {-0.5f, 0},
      {190.5f, 190}, {191.5f, 192}, {63, 63},   {-64, 192},          {511.4f, 255},
      {-255.6f, 0},  {1e10f, 0},    {-3e9f, 0}, {2147483520.0f, 128}};
  for (const Case& c : cases) EXPECT_EQ(AngleIndex(c.in), c.out) << "in=" << c.in;
}

TEST(AngleIndex, NonFiniteAnglesGiveIndexZero) {
  EXPECT_EQ(AngleIndex(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(AngleIndex(std::numeric_limits<float>::infinity()), 0);
  EXPECT_EQ(AngleIndex(-std::numeric_limits<float>::infinity()), 0);
}

TEST(BinaryAngleOf, VerticalsAreSixtyThreeAndOneNinetyOne) {
  struct Case {
    float p, q, angle;
  };
  const Case cases[] = {{0, 0, 191}, {5, 0, 63}, {-5, 0, 191}, {1, 0, 63}, {0, 2, 0}, {0, -1, 128}};
  for (const Case& c : cases) {
    EXPECT_EQ(BinaryAngleOf(c.p, c.q), c.angle) << "p=" << c.p << " q=" << c.q;
  }
}

TEST(BinaryAngleOf, DiagonalsAreEighthTurns) {
  struct Case {
    float p, q, angle;
    int index;
  };
  const Case cases[] = {{1, 1, 32, 32}, {-1, 1, -32, 224}, {1, -1, 96, 96}, {-1, -1, 160, 160}};
  for (const Case& c : cases) {
    const float angle = BinaryAngleOf(c.p, c.q);
    // The program's pi is a little above the true one, so the angles come
    // out a hair short of the eighth turns.
    EXPECT_NEAR(angle, c.angle, 1e-4) << "p=" << c.p << " q=" << c.q;
    EXPECT_EQ(AngleIndex(angle), c.index) << "p=" << c.p << " q=" << c.q;
  }
}

TEST(BinaryAngleOf, StaysBetweenMinusSixtyFourAndOneNinetyTwo) {
  for (int k = 0; k < 3600; ++k) {
    const double turn = k * 2 * 3.14159265358979 / 3600;
    const float p = static_cast<float>(std::sin(turn)), q = static_cast<float>(std::cos(turn));
    const float angle = BinaryAngleOf(p, q);
    EXPECT_GE(angle, -64) << "p=" << p << " q=" << q;
    EXPECT_LE(angle, 192) << "p=" << p << " q=" << q;
    if (q > 0) {
      EXPECT_LT(std::fabs(angle), 64) << "p=" << p << " q=" << q;
    } else if (q < 0) {
      EXPECT_GT(angle, 64 - 1e-3) << "p=" << p << " q=" << q;
    }
  }
}

// The angle as this C library's arc tangent gives it, rounded as the
// program rounds it; the program's own arc tangent must agree on every one
// (and so give the same table index).
float LibraryBinaryAngle(float p, float q) {
  const double angle = std::atan(static_cast<double>(p / q)) * 128.0 / static_cast<double>(kPi);
  return q > 0 ? static_cast<float>(angle) : static_cast<float>(angle + 128.0);
}

TEST(BinaryAngleOf, EqualsTheLibraryArcTangentAsTheProgramRoundsIt) {
  std::mt19937_64 random(21);
  std::uniform_real_distribution<float> unit(-1, 1);
  int compared = 0;
  for (int k = 0; k < 3000000; ++k) {
    float p = 0, q = 0;
    if (k % 3 == 2) {
      // Coordinates of any size and sign, from random bit patterns.
      p = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
      q = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
      if (!std::isfinite(p) || !std::isfinite(q) || q == 0) continue;
    } else {
      p = unit(random);
      q = unit(random);
      if (q == 0) continue;
    }
    const float got = BinaryAngleOf(p, q);
    const float expected = LibraryBinaryAngle(p, q);
    ++compared;
    if (std::bit_cast<std::uint32_t>(got) != std::bit_cast<std::uint32_t>(expected) &&
        !(std::isnan(got) && std::isnan(expected))) {
      FAIL() << std::hexfloat << "p=" << p << " q=" << q << ": " << got << ", library " << expected;
    }
  }
  EXPECT_GT(compared, 2900000);
}

TEST_F(AngleTest, DirectionToAnglesOfTheAxes) {
  struct Case {
    Vec3 n;
    float azimuth, elevation;
  };
  const Case cases[] = {
      {{0, 1, 0}, 191, 63}, {{0, -1, 0}, 191, 191}, {{0, 0, 1}, 0, 0},
      {{0, 0, -1}, 128, 0}, {{-1, 0, 0}, 63, 0},    {{1, 0, 0}, 191, 0},
  };
  for (const Case& c : cases) {
    const Angles angles = DirectionToAngles(tables_, c.n);
    EXPECT_EQ(angles.azimuth, c.azimuth) << c.n.x << "," << c.n.y << "," << c.n.z;
    EXPECT_EQ(angles.elevation, c.elevation) << c.n.x << "," << c.n.y << "," << c.n.z;
  }
}

TEST_F(AngleTest, AnglesToDirectionReadsTheTables) {
  const Vec3 forward = AnglesToDirection(tables_, 0, 0);
  EXPECT_EQ(forward, (Vec3{0, 0, 1}));
  // Angles are rounded and wrapped to table indices first: 64.4 is 64 and
  // -192 is 64 as well.
  for (const float azimuth : {64.4f, -192.0f}) {
    const Vec3 left = AnglesToDirection(tables_, azimuth, 10);
    EXPECT_EQ(left.x, -tables_.sinTable[64] * tables_.cosTable[10]) << azimuth;
    EXPECT_EQ(left.y, tables_.sinTable[10]) << azimuth;
    EXPECT_EQ(left.z, tables_.cosTable[64] * tables_.cosTable[10]) << azimuth;
  }
}

// Every grid direction away from the poles comes back to its own angles.
TEST_F(AngleTest, RoundTripKeepsGridDirections) {
  for (int azimuth = 0; azimuth < 256; ++azimuth) {
    for (int elevation = -60; elevation <= 60; elevation += 6) {
      const Vec3 n =
          AnglesToDirection(tables_, static_cast<float>(azimuth), static_cast<float>(elevation));
      const Angles back = DirectionToAngles(tables_, n);
      EXPECT_EQ(AngleIndex(back.azimuth), azimuth) << "elevation=" << elevation;
      EXPECT_EQ(AngleIndex(back.elevation), elevation & 255) << "azimuth=" << azimuth;
    }
  }
}

}  // namespace
}  // namespace tracer
