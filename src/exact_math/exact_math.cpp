// The correctly rounded sine, cosine, arc tangent and power, evaluated in
// double-double arithmetic and rounded once, and the quick power's tables
// made from their definitions.
#include "exact_math/exact_math.h"

#include <cmath>
#include <cstdint>

#include "exact_math/double_double.h"

namespace exact_math {
namespace {

// x = m * 2^k with m in [sqrt(1/2), sqrt(2)), for finite x > 0; exact.
double Reduce(double x, int& k) {
  double m = std::frexp(x, &k);
  if (m < kSqrtHalf) {
    m *= 2;
    --k;
  }
  return m;
}

// e^t for t.hi in about -746..710, as hi + lo times 2^n.
DoubleDouble ExpMantissa(DoubleDouble t, int& n) {
  const double nearest = std::nearbyint(t.hi * kInverseLn2);
  n = static_cast<int>(nearest);  // |nearest| <= 1100 for the callers' t
  // r = (t - n ln 2) / 2^10, |r| <= 3.4e-4; expm1(r) by its Taylor series to
  // the 1/10! term, then squared back ten times as (1 + p)^2 - 1 = p (2 + p)
  // so that no precision is lost to the leading 1.
  const DoubleDouble r = Multiply(Subtract(t, Multiply(kLn2, nearest)), 0x1p-10);
  DoubleDouble p = Divide(r, 10.0);
  for (int k = 9; k >= 1; --k) p = Divide(Multiply(Add({1, 0}, p), r), static_cast<double>(k));
  for (int k = 0; k < 10; ++k) p = Multiply(p, Add({2, 0}, p));
  return Add({1, 0}, p);
}

// ln x for finite x > 0: k ln 2 + 2 atanh(u), u = (m - 1) / (m + 1), |u| <= 0.172.
DoubleDouble Log(double x) {
  int k = 0;
  const double m = Reduce(x, k);
  const DoubleDouble u = Divide(DoubleDouble{m - 1, 0}, TwoSum(m, 1));  // m - 1 is exact
  const DoubleDouble u2 = Multiply(u, u);
  // 1 + u^2/3 + u^4/5 + ... to u^40/41: the next term is below 2^-107.
  DoubleDouble series = Divide(DoubleDouble{1, 0}, 41.0);
  for (int j = 19; j >= 0; --j) {
    series = Add(Divide(DoubleDouble{1, 0}, static_cast<double>(2 * j + 1)), Multiply(series, u2));
  }
  return Add(Multiply(kLn2, static_cast<double>(k)), Multiply(Multiply(u, series), 2.0));
}

// sin and cos of r, |r| <= pi/4 (a little more is fine), by their Taylor
// series to the r^29 and r^28 terms.
DoubleDouble SinSeries(DoubleDouble r) {
  const DoubleDouble r2 = Multiply(r, r);
  DoubleDouble s{1, 0};
  for (int j = 14; j >= 1; --j) {
    s = Subtract({1, 0}, Divide(Multiply(r2, s), static_cast<double>((2 * j) * (2 * j + 1))));
  }
  return Multiply(r, s);
}

DoubleDouble CosSeries(DoubleDouble r) {
  const DoubleDouble r2 = Multiply(r, r);
  DoubleDouble c{1, 0};
  for (int j = 14; j >= 1; --j) {
    c = Subtract({1, 0}, Divide(Multiply(r2, c), static_cast<double>((2 * j - 1) * (2 * j))));
  }
  return c;
}

// pi/2 in three parts, for the argument reduction of sin and cos.
constexpr double kHalfPiParts[3] = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54,
                                    -0x1.f1976b7ed8fbcp-110};

// sin (cosine = false) or cos of x: r = x - q pi/2, the two leading products
// exact, so that r keeps its full precision even where x lies close to a
// multiple of pi/2; the quarter turn q is taken modulo 4 in double, which
// stays exact (and free of integer overflow).
double SinOrCos(double x, bool cosine) {
  if (!std::isfinite(x)) return kNaN;
  // Far beyond the range where the reduction is exact (|q| < 2^26), x is
  // first taken modulo the double nearest 2 pi (an exact operation): the
  // result is then a sine of some angle, not of x, but finite and the same
  // everywhere.
  if (std::fabs(x) > 0x1p25) x = std::fmod(x, 2 * kPi.hi);
  const double q = std::nearbyint(x / kHalfPi.hi);
  DoubleDouble r = Subtract({x, 0}, TwoProduct(q, kHalfPiParts[0]));
  r = Subtract(r, TwoProduct(q, kHalfPiParts[1]));
  r = Subtract(r, {q * kHalfPiParts[2], 0});
  double quarter = std::fmod(q, 4.0);
  if (quarter < 0) quarter += 4;
  if (cosine) quarter += 1;  // cos x = sin(x + pi/2)
  const int turn = static_cast<int>(quarter) % 4;
  const DoubleDouble value = turn % 2 == 0 ? SinSeries(r) : CosSeries(r);
  return turn < 2 ? Round(value) : -Round(value);
}

// x^y for x > 0 where it is a double or lies exactly halfway between two,
// which the double-double evaluation could land on either side of: then y
// is p / 2^k with p whole, k <= 5 (a root of order 2^k of x is a double only
// when x is a power of two or k <= 5, as 3^32 has more than 53 bits) and
// x^y = (x^(1/2^k))^p with a root that is a double and a power of at most 54
// bits. Returns false when x^y is no such value (an irrational root, or a
// power too long), or lies outside 2^-900..2^900, where the evaluation is
// exact anyway or the products could lose bits to underflow.
bool ExactPower(double x, double y, double& result) {
  if (!(y > 0 && y <= 64)) return false;
  double p = y;
  int k = 0;
  while (p != std::floor(p)) {
    if (k == 5) return false;
    p *= 2;  // exact
    ++k;
  }
  double root = x;
  for (int i = 0; i < k; ++i) {
    const double s = std::sqrt(root);
    const DoubleDouble square = TwoProduct(s, s);
    if (square.hi != root || square.lo != 0) return false;  // the root is irrational
    root = s;
  }
  if (!(root > 0x1p-900 && root < 0x1p900)) return false;
  // A power of two to any power is a power of two or irrational, never a
  // midpoint: the evaluation rounds it right. Any other root has an odd part
  // of 3 or more, so that its powers outgrow 53 bits within 34 steps.
  if ((BitsOf(root) & kLowBits) == 0) return false;
  // Each power but the last must be exact: a longer one makes every later
  // power longer still. The last is exact as a sum of two doubles, rounded once.
  double power = root;
  const int steps = static_cast<int>(p);  // p <= 64 * 2^5
  for (int i = 1; i < steps; ++i) {
    const DoubleDouble product = TwoProduct(power, root);
    if (!(product.hi > 0x1p-900 && product.hi < 0x1p900)) return false;
    if (i + 1 == steps) {
      result = Round(product);
      return true;
    }
    if (product.lo != 0) return false;
    power = product.hi;
  }
  result = power;
  return true;
}

}  // namespace

double Sin(double x) {
  // sin x = x - x^3/6...: for |x| < 2^-26 the double nearest is x itself.
  if (std::fabs(x) < 0x1p-26) return x;
  return SinOrCos(x, false);
}

double Cos(double x) { return SinOrCos(x, true); }

double Atan(double x) {
  if (std::isnan(x)) return x;
  // atan x = x - x^3/3...: for |x| < 2^-27 the double nearest is x itself.
  if (std::fabs(x) < 0x1p-27) return x;
  if (std::isinf(x)) return std::copysign(kHalfPi.hi, x);
  const double a = std::fabs(x);
  // Above 2^60, pi/2 - 1/a lies less than half a unit below pi/2's double.
  if (a > 0x1p60) return std::copysign(kHalfPi.hi, x);
  // atan a = pi/2 - atan(1/a) above 1; then four halvings
  // atan w = 2 atan(w / (1 + sqrt(1 + w^2))) bring w below tan(pi/64) = 0.0491,
  // where the series to the w^27 term leaves less than 2^-107.
  const bool inverted = a > 1;
  DoubleDouble w = inverted ? Divide(DoubleDouble{1, 0}, DoubleDouble{a, 0}) : DoubleDouble{a, 0};
  for (int k = 0; k < 4; ++k) {
    w = Divide(w, Add({1, 0}, SquareRoot(Add({1, 0}, Multiply(w, w)))));
  }
  const DoubleDouble w2 = Multiply(w, w);
  DoubleDouble series = Divide(DoubleDouble{1, 0}, 27.0);
  for (int j = 12; j >= 0; --j) {
    series =
        Subtract(Divide(DoubleDouble{1, 0}, static_cast<double>(2 * j + 1)), Multiply(series, w2));
  }
  DoubleDouble angle = Multiply(Multiply(w, series), 16.0);
  if (inverted) angle = Subtract(kHalfPi, angle);
  return std::copysign(Round(angle), x);
}

double Pow(double x, double y) {
  if (y == 0 || x == 1) return 1;  // even for a NaN in the other place
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const bool integer = std::floor(y) == y;  // true for the infinities too
  const bool odd = integer && std::fabs(y) < 0x1p53 && std::fmod(y, 2.0) != 0;
  if (x == 0) {
    if (y < 0) return odd ? std::copysign(kInfinity, x) : kInfinity;
    return odd ? x : 0.0;
  }
  if (std::isinf(y)) {
    if (x == -1) return 1;
    return (std::fabs(x) < 1) == (y < 0) ? kInfinity : 0.0;
  }
  if (std::isinf(x)) {
    const double magnitude = y < 0 ? 0.0 : kInfinity;
    return x < 0 && odd ? -magnitude : magnitude;
  }
  if (x < 0) {
    if (!integer) return kNaN;
    const double magnitude = Pow(-x, y);
    return odd ? -magnitude : magnitude;
  }
  // Here x > 0, x != 1, both finite and y != 0. |ln x| >= 2^-54, so beyond
  // 2^900 the power is far outside the range of doubles.
  if (std::fabs(y) > 0x1p900) return (x > 1) == (y > 0) ? kInfinity : 0.0;
  double exact = 0;
  if (ExactPower(x, y, exact)) return exact;
  const DoubleDouble t = Multiply(Log(x), y);
  // ln of the largest double is 709.7827; e^t below 2^-1075 (ln = -745.1332)
  // rounds to 0.
  if (t.hi > 709.79) return kInfinity;
  if (t.hi < -745.14) return 0;
  int n = 0;
  const double mantissa = Round(ExpMantissa(t, n));
  return Scale(mantissa, n);
}

PowTables BuildPowTables() {
  PowTables t{};
  for (int i = 0; i < 128; ++i) {
    const double start = i < 80 ? 0.6875 + i / 256.0 : 1 + (i - 80) / 128.0;
    const double width = i < 80 ? 1 / 256.0 : 1 / 128.0;
    const double inverse = 1 / (start + width / 2);
    t.inverse[i] = i == 79 || i == 80 ? 1.0 : std::nearbyint(inverse * 0x1p20) * 0x1p-20;
    t.logInverse[i] = Round(Log(t.inverse[i]));
  }
  for (int j = 0; j < 64; ++j) t.exp2[j] = Pow(2, j / 64.0);
  return t;
}

}  // namespace exact_math
