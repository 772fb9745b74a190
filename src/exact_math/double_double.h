// Double-double arithmetic (a value held as an unevaluated sum hi + lo of two
// doubles, about 106 bits), the constants the functions reduce by, and the
// bits of a double: what the correctly rounded functions and the quick
// estimates share. Only the two sources of exact_math/ include it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace exact_math {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct DoubleDouble {
  double hi = 0;
  double lo = 0;
};

// Error-free transformations: the results hold the exact sum or product.
inline DoubleDouble TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// For |a| >= |b| (or a == 0).
inline DoubleDouble FastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// Dekker's splitting: a = hi + lo with 26 significant bits in each half
// (|a| below 2^995, which every caller keeps to).
inline void Split(double a, double& hi, double& lo) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  hi = c - (c - a);
  lo = a - hi;
}

inline DoubleDouble TwoProduct(double a, double b) {
  const double p = a * b;
  double ah = 0, al = 0, bh = 0, bl = 0;
  Split(a, ah, al);
  Split(b, bh, bl);
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

inline DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
  DoubleDouble s = TwoSum(a.hi, b.hi);
  const DoubleDouble t = TwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = FastTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return FastTwoSum(s.hi, s.lo);
}

inline DoubleDouble Negate(DoubleDouble a) { return {-a.hi, -a.lo}; }

inline DoubleDouble Subtract(DoubleDouble a, DoubleDouble b) { return Add(a, Negate(b)); }

inline DoubleDouble Multiply(DoubleDouble a, DoubleDouble b) {
  DoubleDouble p = TwoProduct(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return FastTwoSum(p.hi, p.lo);
}

inline DoubleDouble Multiply(DoubleDouble a, double b) {
  DoubleDouble p = TwoProduct(a.hi, b);
  p.lo += a.lo * b;
  return FastTwoSum(p.hi, p.lo);
}

inline DoubleDouble Divide(DoubleDouble a, double b) {
  const double q1 = a.hi / b;
  const DoubleDouble p = TwoProduct(q1, b);
  const double q2 = (((a.hi - p.hi) - p.lo) + a.lo) / b;
  return FastTwoSum(q1, q2);
}

inline DoubleDouble Divide(DoubleDouble a, DoubleDouble b) {
  const double q1 = a.hi / b.hi;
  DoubleDouble r = Subtract(a, Multiply(b, q1));
  const double q2 = r.hi / b.hi;
  r = Subtract(r, Multiply(b, q2));
  const double q3 = r.hi / b.hi;
  return Add(FastTwoSum(q1, q2), {q3, 0});
}

// One Newton step from the correctly rounded double square root.
inline DoubleDouble SquareRoot(DoubleDouble a) {
  const double s = std::sqrt(a.hi);
  const DoubleDouble residual = Subtract(a, TwoProduct(s, s));
  return FastTwoSum(s, residual.hi / (2 * s));
}

// The double nearest hi + lo.
inline double Round(DoubleDouble a) { return a.hi + a.lo; }

constexpr DoubleDouble kPi{0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr DoubleDouble kHalfPi{kPi.hi / 2, kPi.lo / 2};
constexpr DoubleDouble kLn2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;
constexpr double kInverseLn2 = 0x1.71547652b82fep+0;
// ln 2 split so that n * kLn2High is exact for |n| < 2^20.
constexpr double kLn2High = 0x1.62e42fee00000p-1;
constexpr double kLn2Low = 0x1.a39ef35793c76p-33;

// The bits of a double and back (by memcpy: not every standard library the
// program is built with has std::bit_cast).
inline std::uint64_t BitsOf(double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

inline double FromBits(std::uint64_t bits) {
  double x = 0;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// The significand field of a double.
constexpr std::uint64_t kLowBits = (std::uint64_t{1} << 52) - 1;

// 2^n as a double, for n in -1022..1023.
inline double PowerOfTwo(int n) { return FromBits(static_cast<std::uint64_t>(n + 1023) << 52); }

// x * 2^n with one rounding, for x in [0.5, 4) and n in -2000..2000: the
// first step is exact and keeps the intermediate value normal.
inline double Scale(double x, int n) {
  if (n > 1000) {
    x *= PowerOfTwo(1000);
    n -= 1000;
  } else if (n < -1000) {
    x *= PowerOfTwo(-1000);
    n += 1000;
  }
  return x * PowerOfTwo(n);
}

}  // namespace exact_math
