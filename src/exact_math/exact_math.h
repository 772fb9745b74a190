// The program's own sine, cosine, arc tangent and power. Every build of the
// program (whatever C library it links) computes the same bits with them, so
// the tables and pictures do not depend on the platform's math library.
//
// What is guaranteed:
// - Sin, Cos, Atan and Pow return the double nearest the true value (ties to
//   even), i.e. the correctly rounded result, for every input except hard
//   cases: they are evaluated in double-double arithmetic (about 100 bits)
//   and rounded once, so a result can be off by one unit in the last place
//   only where the true value lies within about 2^-90 (relative) of the
//   midpoint between two doubles. Powers that are exactly such a midpoint
//   (or a double) are found and computed exactly. Special values (zeros,
//   infinities, NaN, pow's edge cases) follow the C standard's rules.
// - Limits: Sin and Cos are correctly rounded for |x| up to 2^25; beyond, x
//   is first taken modulo the double nearest 2 pi, so the result is finite
//   and the same everywhere but not the sine of x. A Pow result in the
//   subnormal range of doubles is rounded twice (to 53 bits, then to the
//   subnormal grid) and may be one subnormal unit off. The program uses Sin
//   and Cos on 0..2 pi and rounds every power to float, where neither limit
//   can show.
// - AtanThen and PowThen give finish(Atan(x)) and finish(Pow(x, y)) exactly,
//   for any finish that never decreases (each step an IEEE operation with a
//   positive factor, an addition, a rounding to float...). Most calls are
//   settled by a quick double-precision estimate with a proven error bound:
//   when finish gives the same result at both ends of the bound it is the
//   result of the correctly rounded value too; otherwise the double-double
//   evaluation decides. With a float finish the slow path is taken about
//   once in a hundred thousand calls.
//
// Only IEEE basic operations (+ - * / sqrt, each correctly rounded on every
// platform) and exact helpers (floor, frexp, nearbyint) are used, and the
// build forbids contracting a * b + c into a fused multiply-add, which the
// error-free transformations of double_double.h rely on.
#pragma once

namespace exact_math {

double Sin(double x);
double Cos(double x);
double Atan(double x);
double Pow(double x, double y);

// A quick estimate: the true value lies within value +- error, unless the
// error is infinite or the value NaN (no estimate; the exact path decides).
struct Estimate {
  double value = 0;
  double error = 0;
};

Estimate QuickAtan(double x);
Estimate QuickPow(double x, double y);

// The tables of the quick power. Its logarithm splits the significand into
// 128 intervals, [0.6875, 1) in steps of 1/256 and [1, 1.375) in steps of
// 1/128; its exponential 2^(j/64) steps.
struct PowTables {
  // 1 / (the interval's centre), rounded to 21 significant bits so that its
  // product with a 32-bit number is exact; 1 itself for the two intervals
  // beside 1, where ln x is small and would otherwise be a difference.
  double inverse[128];
  double logInverse[128];  // ln(inverse[i]), nearest double
  double exp2[64];         // 2^(j/64), nearest double
};
// The tables QuickPow uses, and the same tables made from their definitions
// with the double-double functions (for the tests that compare the two).
const PowTables& QuickPowTables();
PowTables BuildPowTables();

// The correctly rounded result r is bracketed by the two ends of the
// estimate rounded to double, so a finish that never decreases gives r's
// result whenever it gives one result at both ends. That result is taken
// from the estimate itself: an end beyond zero (a tiny positive value less
// its error) could carry the wrong sign of zero.
template <typename Finish>
auto FinishSettled(Estimate e, Finish& finish, bool& settled) {
  settled = finish(e.value - e.error) == finish(e.value + e.error);
  return finish(e.value);
}

template <typename Finish>
auto AtanThen(double x, Finish finish) {
  bool settled = false;
  const auto quick = FinishSettled(QuickAtan(x), finish, settled);
  return settled ? quick : finish(Atan(x));
}

template <typename Finish>
auto PowThen(double x, double y, Finish finish) {
  bool settled = false;
  const auto quick = FinishSettled(QuickPow(x, y), finish, settled);
  return settled ? quick : finish(Pow(x, y));
}

}  // namespace exact_math
