// The program's own sine, cosine, arc tangent and power: correctly rounded
// (checked against the 64-bit long double functions wherever those settle
// the rounding), equal to this C library's results as the program rounds
// them, and with quick estimates whose error bounds hold.
#include "exact_math/exact_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace exact_math {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Same bits, or both NaN.
bool SameDouble(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
bool SameFloat(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

float FloatFromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// The long double functions are the reference only where long double has
// at least 64 bits (x86); elsewhere the tests that need them are skipped.
#define SKIP_WITHOUT_WIDE_LONG_DOUBLE()                                      \
  if (std::numeric_limits<long double>::digits < 64) {                       \
    GTEST_SKIP() << "long double is not wider than double on this platform"; \
  }

// The correctly rounded double of a long double value whose own error is
// within 2^-58 relative, or NaN when that error leaves the rounding open.
double SettledRounding(long double value) {
  const long double margin = std::fabs(value) * 0x1p-58L;
  const double low = static_cast<double>(value - margin);
  const double high = static_cast<double>(value + margin);
  return low == high ? low : kNaN;
}

// Checks f against the long double reference on every input; returns how
// many the reference settled, so a test can require that most were checked.
template <typename F, typename Reference>
int ExpectCorrectlyRounded(const std::vector<double>& inputs, F f, Reference reference,
                           const char* name) {
  int checked = 0;
  for (const double x : inputs) {
    const double expected = SettledRounding(reference(static_cast<long double>(x)));
    if (std::isnan(expected)) continue;
    ++checked;
    const double got = f(x);
    if (got != expected) {
      ADD_FAILURE() << name << "(" << std::hexfloat << x << ") = " << got << ", nearest is "
                    << expected;
      return checked;
    }
  }
  return checked;
}

// The angles of the program's sine and cosine tables.
std::vector<double> TableAngles() {
  std::vector<double> angles;
  const double pi = static_cast<double>(3.141593f);
  for (int i = 0; i < 256; ++i) angles.push_back((2.0 * i) * pi / 256.0);
  return angles;
}

TEST(ExactSinCos, TableAnglesAreCorrectlyRounded) {
  SKIP_WITHOUT_WIDE_LONG_DOUBLE();
  const std::vector<double> angles = TableAngles();
  // The sign of sin 0, which the comparison with the reference cannot see.
  EXPECT_TRUE(SameDouble(Sin(0.0), 0.0));
  EXPECT_EQ(Cos(0.0), 1.0);
  const int sines = ExpectCorrectlyRounded(
      angles, Sin, [](long double x) { return std::sin(x); }, "Sin");
  const int cosines = ExpectCorrectlyRounded(
      angles, Cos, [](long double x) { return std::cos(x); }, "Cos");
  EXPECT_GT(sines, 240);
  EXPECT_GT(cosines, 240);
  // Each table entry equals this C library's as a float: see the AngleTables tests.
}

TEST(ExactSinCos, CorrectlyRoundedOverManyTurns) {
  SKIP_WITHOUT_WIDE_LONG_DOUBLE();
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> wide(-1e5, 1e5);
  std::uniform_real_distribution<double> turn(-7, 7);
  // Among them the doubles nearest multiples of pi/2, where the reduced
  // argument is a small difference.
  std::vector<double> inputs = {1e-9,
                                -3e-7,
                                0.5,
                                1,
                                -1,
                                2,
                                3,
                                4,
                                5,
                                6,
                                7,
                                100,
                                0x1p-26,
                                0x1p-25,
                                710,
                                1e5,
                                0x1.921fb54442d18p+0,
                                0x1.921fb54442d18p+1,
                                0x1.2d97c7f3321d2p+2,
                                0x1.921fb54442d18p+2,
                                0x1.921fb54442d18p+21,
                                0x1.6a09e667f3bcdp+24};
  for (int i = 0; i < 20000; ++i) inputs.push_back(i % 2 ? wide(random) : turn(random));
  const std::size_t wanted = inputs.size() * 9 / 10;
  EXPECT_GT(ExpectCorrectlyRounded(
                inputs, Sin, [](long double x) { return std::sin(x); }, "Sin"),
            wanted);
  EXPECT_GT(ExpectCorrectlyRounded(
                inputs, Cos, [](long double x) { return std::cos(x); }, "Cos"),
            wanted);
}

TEST(ExactSinCos, SpecialValues) {
  EXPECT_TRUE(SameDouble(Sin(-0.0), -0.0));
  EXPECT_TRUE(std::isnan(Sin(kInf)));
  EXPECT_TRUE(std::isnan(Cos(-kInf)));
  EXPECT_TRUE(std::isnan(Sin(kNaN)));
  EXPECT_TRUE(SameDouble(Sin(0x1p-1074), 0x1p-1074));
  // Far out of range the result is not the sine of x but still a sine.
  for (const double x : {1e300, -1e300, 0x1p1023}) {
    EXPECT_LE(std::fabs(Sin(x)), 1.0) << x;
    EXPECT_LE(std::fabs(Cos(x)), 1.0) << x;
  }
}

// Floats of every size, from random bit patterns, and their negatives.
std::vector<double> RandomFloats(std::uint64_t seed, int count) {
  std::mt19937_64 random(seed);
  std::vector<double> values;
  while (static_cast<int>(values.size()) < count) {
    const float f = FloatFromBits(static_cast<std::uint32_t>(random()));
    if (std::isfinite(f)) values.push_back(f);
  }
  return values;
}

TEST(ExactAtan, CorrectlyRoundedForFloatsAndDoubles) {
  SKIP_WITHOUT_WIDE_LONG_DOUBLE();
  std::vector<double> inputs = RandomFloats(2, 30000);
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> near(-4, 4);
  for (int i = 0; i < 20000; ++i) inputs.push_back(near(random));
  for (const double x :
       {1.0, -1.0, 0.125, 0.0625, 0.5, 16.0, 1e10, 0x1p-27, 0x1p-26, 0x1p60, 0x1p61, 1e300}) {
    inputs.push_back(x);
  }
  const int checked = ExpectCorrectlyRounded(
      inputs, Atan, [](long double x) { return std::atan(x); }, "Atan");
  EXPECT_GT(checked, static_cast<int>(inputs.size()) * 9 / 10);
}

TEST(ExactAtan, SpecialValues) {
  EXPECT_TRUE(SameDouble(Atan(0.0), 0.0));
  EXPECT_TRUE(SameDouble(Atan(-0.0), -0.0));
  EXPECT_TRUE(SameDouble(Atan(0x1p-1074), 0x1p-1074));
  EXPECT_EQ(Atan(kInf), std::atan(kInf));
  EXPECT_EQ(Atan(-kInf), std::atan(-kInf));
  EXPECT_EQ(Atan(std::numeric_limits<double>::max()), std::atan(kInf));
  EXPECT_TRUE(std::isnan(Atan(kNaN)));
}

// The bases the program raises: dot products of unit vectors in (0, 1], a
// few just above 1, and small ones from random bit patterns.
std::vector<double> RandomBases(std::uint64_t seed, int count) {
  std::mt19937_64 random(seed);
  std::vector<double> bases;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t r = static_cast<std::uint32_t>(random());
    switch (i % 4) {
      case 0:  // (0, 1) uniformly in value
        bases.push_back(static_cast<float>(static_cast<double>(r >> 8) * 0x1p-24));
        break;
      case 1:  // a few units above 1, or some below
        bases.push_back(FloatFromBits(r % 2 ? std::bit_cast<std::uint32_t>(1.0f) + (r >> 25)
                                            : std::bit_cast<std::uint32_t>(1.0f) - (r >> 20)));
        break;
      case 2:  // any positive float
        bases.push_back(FloatFromBits(r % 0x7f800000u));
        break;
      default:  // near 1 from below, the bright part of a highlight
        bases.push_back(static_cast<float>(1.0 - static_cast<double>(r >> 12) * 0x1p-24));
        break;
    }
  }
  return bases;
}

// Exponents a scene may give: whole and fractional, zero, negative, tiny and huge.
std::vector<double> SceneExponents() {
  std::vector<double> exponents = {0.0, -0.0, 1,    2,      3,    5,       10,     20,    30,
                                   50,  64,   100,  128,    200,  255,     1000,   0.5,   0.25,
                                   1.5, 2.5,  7.3f, 33.3f,  0.1f, 1e-30f,  1e-45f, 1e10f, 3.4e38f,
                                   -1,  -0.5, -2,   -10.5f, -100, -3.4e38f};
  std::mt19937_64 random(4);
  std::uniform_real_distribution<float> usual(0, 300);
  for (int i = 0; i < 40; ++i) exponents.push_back(usual(random));
  for (int i = 0; i < 20; ++i) exponents.push_back(static_cast<double>(random() % 500));
  return exponents;
}

float PowToFloat(double x, double y) {
  return PowThen(x, y, [](double power) { return static_cast<float>(power); });
}

TEST(ExactPow, EqualsTheLibraryRoundedToFloatOnManyBasesAndExponents) {
  const std::vector<double> bases = RandomBases(5, 40000);
  const std::vector<double> exponents = SceneExponents();
  for (const double y : exponents) {
    for (const double x : bases) {
      const float expected = static_cast<float>(std::pow(x, y));
      const float got = PowToFloat(x, y);
      if (!SameFloat(got, expected)) {
        FAIL() << std::hexfloat << "pow(" << x << ", " << y << ") as float: " << got << ", library "
               << expected;
      }
    }
  }
}

TEST(ExactPow, EqualsTheLibraryRoundedToFloatOnRandomExponents) {
  const std::vector<double> bases = RandomBases(6, 1000000);
  const std::vector<double> exponents = RandomFloats(7, static_cast<int>(bases.size()));
  std::mt19937_64 random(8);
  std::uniform_real_distribution<float> usual(-5, 500);
  for (std::size_t i = 0; i < bases.size(); ++i) {
    // Half of them with an exponent of any size, half with a usual one.
    const double y = i % 2 ? exponents[i] : static_cast<double>(usual(random));
    const float expected = static_cast<float>(std::pow(bases[i], y));
    const float got = PowToFloat(bases[i], y);
    if (!SameFloat(got, expected)) {
      FAIL() << std::hexfloat << "pow(" << bases[i] << ", " << y << ") as float: " << got
             << ", library " << expected;
    }
  }
}

TEST(ExactPow, CorrectlyRoundedToDouble) {
  SKIP_WITHOUT_WIDE_LONG_DOUBLE();
  const std::vector<double> bases = RandomBases(9, 30000);
  std::mt19937_64 random(10);
  std::uniform_real_distribution<float> usual(-5, 300);
  std::uniform_real_distribution<double> doubles(0, 2);
  int checked = 0;
  int tried = 0;
  for (std::size_t i = 0; i < bases.size(); ++i) {
    // Float bases with float exponents, as the program has them, and some
    // double bases; the results kept to where long double settles them.
    const double x = i % 3 == 2 ? doubles(random) : bases[i];
    const double y = static_cast<double>(usual(random));
    const long double reference =
        std::pow(static_cast<long double>(x), static_cast<long double>(y));
    if (!(std::fabs(reference) > 0x1p-1000L && std::fabs(reference) < 0x1p1000L)) continue;
    ++tried;
    const double expected = SettledRounding(reference);
    if (std::isnan(expected)) continue;
    ++checked;
    const double got = Pow(x, y);
    if (got != expected) {
      FAIL() << std::hexfloat << "Pow(" << x << ", " << y << ") = " << got << ", nearest is "
             << expected;
    }
  }
  EXPECT_GT(checked, tried * 9 / 10);
}

TEST(ExactPow, ExactAndMidpointResults) {
  struct Case {
    double x, y;
  };
  // 4097 * 2^-13 squared is 16785409 * 2^-26: 25 significant bits, exactly
  // halfway between two floats, so the rounding to float must see it exact.
  const double midpointBase = 4097 * 0x1p-13;
  const Case cases[] = {
      {0.5, 2},           {0.5, 10},           {0.25, 0.5}, {2, 3},         {0.75, 2},
      {midpointBase, 2},  {4099 * 0x1p-13, 2}, {0.5, -3},   {0.0625, 0.25}, {0.5, 149},
      {0.5, 150},         {0.5, 1074},         {0.5, 1075}, {2, 1023},      {2, 1024},
      {1 - 0x1p-24, 1e9}, {1 + 0x1p-23, 1e9}};
  for (const Case& c : cases) {
    EXPECT_TRUE(SameDouble(Pow(c.x, c.y), std::pow(c.x, c.y)))
        << "pow(" << c.x << ", " << c.y << ")";
    EXPECT_TRUE(SameFloat(PowToFloat(c.x, c.y), static_cast<float>(std::pow(c.x, c.y))))
        << "pow(" << c.x << ", " << c.y << ") as float";
  }
}

// Powers exactly halfway between two doubles (54 significant bits) round to
// the even one. The long double products give the exact powers, rounded once.
TEST(ExactPow, HalfwayPowersRoundToEven) {
  SKIP_WITHOUT_WIDE_LONG_DOUBLE();
  struct Case {
    double y;
    int rootBits;  // odd roots of this many bits give powers of about 54 bits
    int steps;     // y = steps / 2^halvings: x = root^(2^halvings)
    int halvings;
  };
  const Case cases[] = {{2, 27, 2, 0},   {3, 18, 3, 0},  {4, 14, 4, 0},
                        {2.5, 11, 5, 1}, {4.5, 6, 9, 1}, {1.5, 18, 3, 1}};
  for (const Case& c : cases) {
    int halfway = 0;
    // Some 20000 odd roots of each length, evenly spread.
    const long stride = 2 * std::max(1L, (1L << (c.rootBits - 2)) / 20000);
    for (long odd = (1L << (c.rootBits - 1)) + 1; odd < (1L << c.rootBits); odd += stride) {
      const long double root = std::ldexp(static_cast<long double>(odd), -c.rootBits);
      long double x = root;
      for (int i = 0; i < c.halvings; ++i) x = x * x;
      ASSERT_EQ(static_cast<long double>(static_cast<double>(x)), x) << "the base must be a double";
      long double exactPower = 1;
      for (int i = 0; i < c.steps; ++i) exactPower *= root;
      const double expected = static_cast<double>(exactPower);
      if (static_cast<long double>(expected) != exactPower) ++halfway;
      const double got = Pow(static_cast<double>(x), c.y);
      ASSERT_EQ(got, expected) << std::hexfloat << "pow(" << static_cast<double>(x) << ", " << c.y
                               << ")";
    }
    EXPECT_GT(halfway, 0) << "y = " << c.y;  // the case holds values that are not doubles
  }
}

TEST(ExactPow, SpecialValuesFollowTheCStandard) {
  const double values[] = {0.0, -0.0, 1,      -1,      0.5,       -0.5,  2,      -2,   3,     -3,
                           2.5, -2.5, 0x1p53, -0x1p53, 0x1p-1074, 1e300, -1e300, kInf, -kInf, kNaN};
  for (const double x : values) {
    for (const double y : values) {
      EXPECT_TRUE(SameDouble(Pow(x, y), std::pow(x, y)))
          << "pow(" << x << ", " << y << ") = " << Pow(x, y);
    }
  }
}

// The quick estimates are only usable if the correctly rounded value always
// lies within their bounds.
TEST(QuickEstimates, BoundTheCorrectlyRoundedValue) {
  const std::vector<double> floats = RandomFloats(11, 40000);
  for (const double x : floats) {
    const Estimate e = QuickAtan(x);
    const double exact = Atan(x);
    ASSERT_TRUE(e.value - e.error <= exact && exact <= e.value + e.error)
        << std::hexfloat << "atan " << x;
  }
  const std::vector<double> bases = RandomBases(12, 40000);
  std::mt19937_64 random(13);
  std::uniform_real_distribution<float> usual(-10, 600);
  for (std::size_t i = 0; i < bases.size(); ++i) {
    const double y = i % 2 ? floats[i] : static_cast<double>(usual(random));
    const Estimate e = QuickPow(bases[i], y);
    if (std::isinf(e.error)) continue;
    const double exact = Pow(bases[i], y);
    ASSERT_TRUE(e.value - e.error <= exact && exact <= e.value + e.error)
        << std::hexfloat << "pow " << bases[i] << " " << y;
  }
}

TEST(QuickEstimates, WrittenOutTablesAreTheOnesTheirDefinitionsMake) {
  const PowTables made = BuildPowTables();
  const PowTables& used = QuickPowTables();
  for (int i = 0; i < 128; ++i) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(used.inverse[i]),
              std::bit_cast<std::uint64_t>(made.inverse[i]))
        << "inverse " << i << " should be " << std::hexfloat << made.inverse[i];
    EXPECT_EQ(std::bit_cast<std::uint64_t>(used.logInverse[i]),
              std::bit_cast<std::uint64_t>(made.logInverse[i]))
        << "logInverse " << i << " should be " << std::hexfloat << made.logInverse[i];
  }
  for (int j = 0; j < 64; ++j) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(used.exp2[j]),
              std::bit_cast<std::uint64_t>(made.exp2[j]))
        << "exp2 " << j << " should be " << std::hexfloat << made.exp2[j];
  }
}

}  // namespace
}  // namespace exact_math
