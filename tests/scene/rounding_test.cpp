// The guarded conversions: the library-free nearest whole number against
// nearbyint, bit for bit (the sign of zero included), where a rounding slip
// would show: halves, the neighbours of halves, the ends of the ranges where
// the additions work, and random values of every size.
#include "scene/rounding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace scene {
namespace {

// Builds the inputs for one floating type. Both signs of each value are returned, which also
// brings in -0.0, as the list starts with 0.
template <typename F>
std::vector<F> HardValues() {
  constexpr F kInf = std::numeric_limits<F>::infinity();
  // From this size on (2^52 for double, 2^23 for float) neighbouring values are at least 1 apart,
  // so there is no fraction left to round.
  const F top = sizeof(F) == 8 ? static_cast<F>(0x1p52) : static_cast<F>(0x1p23);
  // 0.49999997f is the largest float below one half. Adding 0.5 to it in float gives exactly 1, so
  // rounding by "add a half and cut" would return 1 instead of 0.
  std::vector<F> values = {0,
                           0.5,
                           1.5,
                           2.5,
                           0.49999997f,
                           -0.5,
                           -1.5,
                           -2.5,
                           1e-40f,
                           std::numeric_limits<F>::denorm_min(),
                           std::numeric_limits<F>::min(),
                           std::numeric_limits<F>::max(),
                           kInf,
                           -kInf,
                           32767.5,
                           -32768.5,
                           2147483647.5,
                           -2147483648.5};
  // From top / 2 up to top the spacing is 0.5, so halves are still exact there; from top / 4 it is
  // 0.25, so quarters are too. At top itself, adding 0.5 is rounded away.
  for (const F base : {top, top / 2, top / 4, static_cast<F>(1), static_cast<F>(1 << 20)}) {
    for (const F v : {base, std::nextafter(base, F{0}), std::nextafter(base, kInf)}) {
      for (const F offset : {F{0}, F{0.5}, F{-0.5}, F{0.25}, F{0.75}}) {
        values.push_back(v + offset);
        values.push_back(v - offset);
      }
    }
  }
  // A fixed seed, so that a failure comes back on the next run.
  std::mt19937_64 random(11);
  // The exponents reach from far below one half to beyond top for either type.
  std::uniform_int_distribution<int> exponent(-30, sizeof(F) == 8 ? 60 : 30);
  std::uniform_real_distribution<F> mantissa(1, 2);
  for (int i = 0; i < 100000; ++i) {
    const F v = std::ldexp(mantissa(random), exponent(random));
    values.push_back(i % 2 ? v : -v);
    // 6.3 becomes 6.5, which must go to 6, and 7.2 becomes 7.5, which must go to 8: ties go to the
    // even neighbour.
    values.push_back(std::nearbyint(v) + F{0.5});  // a half
  }
  std::vector<F> withSigns;
  for (const F v : values) {
    withSigns.push_back(v);
    withSigns.push_back(-v);
  }
  return withSigns;
}

// F's bits as the unsigned integer of its size.
template <typename F, typename Bits>
void ExpectNearbyintBitForBit() {
  for (const F v : HardValues<F>()) {
    // Comparing with == would take 0.0 and -0.0 as equal; the bits tell them apart, as for -0.5,
    // which must give -0.0.
    EXPECT_EQ(std::bit_cast<Bits>(NearestWhole(v)), std::bit_cast<Bits>(std::nearbyint(v)))
        << std::hexfloat << v;
  }
  // NaN is tested apart, by kind and not by bits, since many bit patterns are NaN.
  EXPECT_TRUE(std::isnan(NearestWhole(std::numeric_limits<F>::quiet_NaN())));
}

TEST(NearestWhole, EqualsNearbyintBitForBit) {
  ExpectNearbyintBitForBit<double, std::uint64_t>();
  ExpectNearbyintBitForBit<float, std::uint32_t>();
}

TEST(RoundToInt, HeldToTheRangeAndNaNIsZero) {
  struct Case {
    double value;
    std::int32_t int32;
    std::int16_t int16;
  };
  // Rounding comes before the range is applied: 32767.5 ties to the even 32768, which fits 32 bits
  // but is held to 32767 in 16. Likewise -32769.5 goes to -32770, then to -32768 in 16 bits.
  const Case cases[] = {
      {0.5, 0, 0},
      {1.5, 2, 2},
      {-2.5, -2, -2},
      {32767.5, 32768, 32767},
      {-32768.5, -32768, -32768},
      {-32769.5, -32770, -32768},
      {2147483646.5, 2147483646, 32767},
      {2147483647.5, INT32_MAX, 32767},
      {-2147483648.5, INT32_MIN, -32768},
      {1e300, INT32_MAX, 32767},
      {-std::numeric_limits<double>::infinity(), INT32_MIN, -32768},
      {std::numeric_limits<double>::quiet_NaN(), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToInt32(c.value), c.int32) << c.value;
    EXPECT_EQ(RoundToInt16(c.value), c.int16) << c.value;
  }
}

}  // namespace
}  // namespace scene
