// The guarded float-to-integer conversions of the scene values and the tracer. Every conversion
// goes through here, so NaN and values beyond the target type give a defined
// integer instead of undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>

namespace scene {

// The nearest whole number, halves to the even neighbour: nearbyint in the
// default rounding mode, without a call into the math library. Below 2^52 in
// magnitude, |x| + 2^52 lies in [2^52, 2^53), where the doubles are exactly
// the whole numbers, so the addition rounds |x| to a whole number (halves to
// even) and taking 2^52 away again is exact; the sign goes back on after.
// From 2^52 up every double is whole already; NaN stays NaN.
inline double NearestWhole(double x) {
  if (!(std::fabs(x) < 0x1p52)) return x;
  return std::copysign((std::fabs(x) + 0x1p52) - 0x1p52, x);
}

// The same for a float, with 2^23.
inline float NearestWhole(float x) {
  if (!(std::fabs(x) < 0x1p23f)) return x;
  return std::copysign((std::fabs(x) + 0x1p23f) - 0x1p23f, x);
}

// Nearest integer, halves to the even neighbour (the default rounding mode);
// NaN gives 0 and values beyond the 32-bit range give its nearest end.
inline std::int32_t RoundToInt32(double x) {
  if (std::isnan(x)) return 0;
  const double r = NearestWhole(x);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(r);
}

// As RoundToInt32, then held to the 16-bit range.
inline std::int16_t RoundToInt16(double x) {
  const std::int32_t r = RoundToInt32(x);
  if (r > INT16_MAX) return INT16_MAX;
  if (r < INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(r);
}

// The low bits (mask = 2^n - 1) of a whole number given as a float, as a
// two's-complement integer would hold them. A float of magnitude 2^31 or
// more is a multiple of 256, so its low bits are all 0; NaN and the
// infinities have none and give 0 as well.
inline int LowBits(float integral, int mask) {
  if (!(std::fabs(integral) < 2147483648.0f)) return 0;
  return static_cast<std::int32_t>(integral) & mask;
}

}  // namespace scene
