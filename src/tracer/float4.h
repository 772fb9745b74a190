// Four floats worked lane by lane: each lane's result is that of the same
// scalar expression, so the tracer can do four of its steps at once.
#pragma once

#include <cmath>
#include <cstdint>
#if defined(__SSE__)
#include <xmmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace tracer {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

// Bit j set for every lane j of a comparison's result that is true.
[[gnu::always_inline]] inline int LaneBits(Int4 lanes) {
#if defined(__SSE__)
  return _mm_movemask_ps(reinterpret_cast<__m128>(lanes));  // the four signs at once
#elif defined(__wasm_simd128__)
  return wasm_i32x4_bitmask(reinterpret_cast<v128_t>(lanes));
#else
  int bits = 0;
  for (int j = 0; j < 4; ++j) bits |= (lanes[j] != 0) << j;
  return bits;
#endif
}

// The square root of each lane, correctly rounded like std::sqrt.
[[gnu::always_inline]] inline Float4 Sqrt4(Float4 v) {
#if defined(__SSE__)
  return reinterpret_cast<Float4>(_mm_sqrt_ps(reinterpret_cast<__m128>(v)));
#elif defined(__wasm_simd128__)
  return reinterpret_cast<Float4>(wasm_f32x4_sqrt(reinterpret_cast<v128_t>(v)));
#else
  Float4 r;
  for (int j = 0; j < 4; ++j) r[j] = std::sqrt(v[j]);
  return r;
#endif
}

// a where the lanes of mask are set, b elsewhere.
[[gnu::always_inline]] inline Float4 Select4(Int4 mask, Float4 a, Float4 b) {
  return reinterpret_cast<Float4>((reinterpret_cast<Int4>(a) & mask) |
                                  (reinterpret_cast<Int4>(b) & ~mask));
}

}  // namespace tracer
