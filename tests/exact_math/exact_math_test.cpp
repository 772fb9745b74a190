// The program's own sine, cosine, arc tangent and power: correctly rounded
// (checked against the 64-bit long double functions wherever those settle
// the rounding, and against values known exactly), within an ulp of this C
// library's results (which any good library keeps to, correctly rounded or
// not), and with quick estimates whose error bounds hold.
#include "exact_math/exact_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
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

// A C library's result against the program's correctly rounded one: the
// same, or a neighbour. Libraries need not round correctly, but a good one
// is off by less than an ulp.
bool WithinAnUlp(double library, double exact) {
  return SameDouble(library, exact) || library == std::nextafter(exact, kInf) ||
         library == std::nextafter(exact, -kInf);
}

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
  const double halfPi = 0x1.921fb54442d18p+0;  // the double nearest pi / 2
  EXPECT_EQ(Atan(kInf), halfPi);
  EXPECT_EQ(Atan(-kInf), -halfPi);
  EXPECT_EQ(Atan(std::numeric_limits<double>::max()), halfPi);
  EXPECT_TRUE(std::isnan(Atan(kNaN)));
  EXPECT_TRUE(WithinAnUlp(std::atan(kInf), halfPi));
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

// A float power is the double-double power, rounded once to double and then
// to float. That value is worked out (slowly) for every 64th input and
// wherever the C library's power, rounded to float, gives another float, so
// a library that rounds otherwise cannot fail the test. Elsewhere agreeing
// with the library stands for the check: a good library is off by less than
// an ulp of the double, which the rounding to float hides but next to a
// float midpoint. Returns false after the first failure.
bool ExpectCorrectlyRoundedFloatPower(double x, double y, std::size_t index) {
  const float got = PowToFloat(x, y);
  const float library = static_cast<float>(std::pow(x, y));
  if (index % 64 != 0 && SameFloat(got, library)) return true;
  const float expected = static_cast<float>(Pow(x, y));
  if (SameFloat(got, expected)) return true;
  ADD_FAILURE() << std::hexfloat << "pow(" << x << ", " << y << ") as float: " << got
                << ", correctly rounded " << expected << " (library " << library << ")";
  return false;
}

TEST(ExactPow, FloatPowersAreCorrectlyRoundedOnManyBasesAndExponents) {
  const std::vector<double> bases = RandomBases(5, 40000);
  std::size_t index = 0;
  for (const double y : SceneExponents()) {
    for (const double x : bases) {
      if (!ExpectCorrectlyRoundedFloatPower(x, y, index++)) return;
    }
  }
}

TEST(ExactPow, FloatPowersAreCorrectlyRoundedOnRandomExponents) {
  const std::vector<double> bases = RandomBases(6, 1000000);
  const std::vector<double> exponents = RandomFloats(7, static_cast<int>(bases.size()));
  std::mt19937_64 random(8);
  std::uniform_real_distribution<float> usual(-5, 500);
  for (std::size_t i = 0; i < bases.size(); ++i) {
    // Half of them with an exponent of any size, half with a usual one.
    const double y = i % 2 ? exponents[i] : static_cast<double>(usual(random));
    if (!ExpectCorrectlyRoundedFloatPower(bases[i], y, i)) return;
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
    double power;  // exact, or the double nearest it
  };
  // 4097 * 2^-13 squared is 16785409 * 2^-26: 25 significant bits, exactly
  // halfway between two floats, so the rounding to float must see it exact.
  const double midpointBase = 4097 * 0x1p-13;
  const Case cases[] = {
      {0.5, 2, 0.25},
      {0.5, 10, 0x1p-10},
      {0.25, 0.5, 0.5},
      {2, 3, 8},
      {0.75, 2, 0.5625},
      {midpointBase, 2, 16785409 * 0x1p-26},
      {4099 * 0x1p-13, 2, 16801801 * 0x1p-26},
      {0.5, -3, 8},
      {0.0625, 0.25, 0.5},
      {0.5, 149, 0x1p-149},
      {0.5, 150, 0x1p-150},
      {0.5, 1074, 0x1p-1074},
      {0.5, 1075, 0},  // halfway to the least subnormal: to even, 0
      {2, 1023, 0x1p1023},
      {2, 1024, kInf},
      // e^(1e9 ln(1 - 2^-24)) and e^(1e9 ln(1 + 2^-23)) worked to 80 digits, to the nearest double
      {1 - 0x1p-24, 1e9, 0x1.018b1f275237ep-86},
      {1 + 0x1p-23, 1e9, 0x1.f9e04feda5378p+171},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameDouble(Pow(c.x, c.y), c.power))
        << std::hexfloat << "pow(" << c.x << ", " << c.y << ") = " << Pow(c.x, c.y);
    EXPECT_TRUE(SameFloat(PowToFloat(c.x, c.y), static_cast<float>(c.power)))
        << "pow(" << c.x << ", " << c.y << ") as float";
    EXPECT_TRUE(WithinAnUlp(std::pow(c.x, c.y), c.power))
        << "library pow(" << c.x << ", " << c.y << ") = " << std::pow(c.x, c.y);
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

// What the C standard's pow gives for special operands (zeros, infinities,
// NaN, negative bases with exponents not whole); nothing for the others.
std::optional<double> StandardPow(double x, double y) {
  const bool whole = std::isfinite(y) && std::floor(y) == y;
  const bool odd = whole && std::fabs(y) < 0x1p53 && std::fmod(y, 2) != 0;
  if (y == 0 || x == 1) return 1;
  if (std::isnan(x) || std::isnan(y)) return kNaN;
  if (x == 0) {
    if (y < 0) return odd ? std::copysign(kInf, x) : kInf;
    return odd ? x : 0.0;
  }
  if (std::isinf(y)) {
    if (x == -1) return 1;
    return (std::fabs(x) < 1) == (y < 0) ? kInf : 0.0;
  }
  if (std::isinf(x)) {
    const double magnitude = y > 0 ? kInf : 0.0;
    return x < 0 && odd ? -magnitude : magnitude;
  }
  if (x < 0 && !whole) return kNaN;
  return std::nullopt;
}

TEST(ExactPow, SpecialValuesFollowTheCStandard) {
  const double values[] = {0.0, -0.0, 1,      -1,      0.5,       -0.5,  2,      -2,   3,     -3,
                           2.5, -2.5, 0x1p53, -0x1p53, 0x1p-1074, 1e300, -1e300, kInf, -kInf, kNaN};
  int special = 0;
  for (const double x : values) {
    for (const double y : values) {
      const double got = Pow(x, y);
      if (const std::optional<double> standard = StandardPow(x, y)) {
        ++special;
        EXPECT_TRUE(SameDouble(got, *standard)) << "pow(" << x << ", " << y << ") = " << got;
      }
      // Finite operands: overflow, underflow and exact powers included.
      EXPECT_TRUE(WithinAnUlp(std::pow(x, y), got))
          << "pow(" << x << ", " << y << ") = " << got << ", library " << std::pow(x, y);
    }
  }
  EXPECT_GT(special, 200);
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
