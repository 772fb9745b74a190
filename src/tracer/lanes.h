// Lanes: the camera rays of a packet, one ray per lane of a float vector.
// Every operation works each lane as the scalar operation does (IEEE single
// precision, no fused multiply-add), so a lane's result is that of the same
// expression on the one ray, bit for bit, on every processor.
//
// Lanes4 is four wide: SSE2 on x86 (which every x86-64 has), WebAssembly's
// SIMD where the build has it, plain per-lane code elsewhere. Lanes8 is
// eight wide and needs AVX2: its operations may only end up inside a
// function compiled for AVX2 (see packet_hit.cpp), where everything is
// inlined; its square root and sign mask are that instruction set's
// built-ins, which the compiler refuses to emit anywhere else.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "tracer/float4.h"
#include "tracer/intersect.h"
#include "tracer/vec3.h"
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace tracer {

struct Lanes4 {
  static constexpr int kWidth = 4;
  using F = Float4;
  using I = Int4;

  [[gnu::always_inline]] static F Sqrt(F v) {
#if defined(__wasm_simd128__)
    return reinterpret_cast<F>(wasm_f32x4_sqrt(reinterpret_cast<v128_t>(v)));
#else
    return Sqrt4(v);
#endif
  }
  // Bit j set for every lane j of a comparison's result that is true.
  [[gnu::always_inline]] static int Bits(I lanes) {
#if defined(__wasm_simd128__)
    return static_cast<int>(wasm_i32x4_bitmask(reinterpret_cast<v128_t>(lanes)));
#else
    return LaneBits(lanes);
#endif
  }
  [[gnu::always_inline]] static F Select(I mask, F a, F b) { return Select4(mask, a, b); }
};

// Only where the compiler can build for AVX2 at run time's choice (gcc on
// x86-64); clang builds (the fuzz targets, the web page) take four lanes.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define RETRORAY_HAS_LANES8 1
// Its vectors pass by value only between functions inlined into the AVX2
// one, so the warning that such a call would change the calling convention
// never applies.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
using Float8 = float __attribute__((vector_size(32)));
using Int8 = std::int32_t __attribute__((vector_size(32)));

struct Lanes8 {
  static constexpr int kWidth = 8;
  using F = Float8;
  using I = Int8;

  [[gnu::always_inline]] static F Sqrt(F v) { return __builtin_ia32_sqrtps256(v); }
  [[gnu::always_inline]] static int Bits(I lanes) {
    return __builtin_ia32_movmskps256(reinterpret_cast<F>(lanes));
  }
  [[gnu::always_inline]] static F Select(I mask, F a, F b) {
    return reinterpret_cast<F>((reinterpret_cast<I>(a) & mask) | (reinterpret_cast<I>(b) & ~mask));
  }
};
#pragma GCC diagnostic pop
#endif

// Integer lanes chosen by mask: a where set, b elsewhere.
template <typename I>
[[gnu::always_inline]] inline I SelectInt(I mask, I a, I b) {
  return (a & mask) | (b & ~mask);
}

// A point of each lane: the packets scan the shadow segments from their
// rays' hit points, one a lane, and follow mirrored rays from them. Worked
// component by component like Vec3.
template <typename P>
struct Point3 {
  P x{}, y{}, z{};
};
template <typename P>
[[gnu::always_inline]] inline Point3<P> operator-(Vec3 a, const Point3<P>& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template <typename P>
[[gnu::always_inline]] inline P DotVec3(Vec3 a, const Point3<P>& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// --- Records in lanes ---------------------------------------------------------
//
// A full packet's values taken from consecutive records a lane each: a few
// wide loads and shuffles, where a value a lane would take a load and a
// store each (the moves of data alone: every lane holds its record's value).

// Lane l of v of the W lanes of the record values whose element i, from 0,
// is at element i % W of vector i / W of a, b, c (three vectors of W).
template <int W, int K, typename V>
[[gnu::always_inline]] inline V EveryThird(V a, V b, V c) {
  // Element 3 l + K of a b c: from a or b first, then from c.
  constexpr auto fromAB = [](int l) { return 3 * l + K < 2 * W ? 3 * l + K : 0; };
  constexpr auto thenC = [](int l) { return 3 * l + K < 2 * W ? l : 3 * l + K - W; };
  return [&]<int... l>(std::integer_sequence<int, l...>) {
    const V ab = __builtin_shufflevector(a, b, fromAB(l)...);
    return __builtin_shufflevector(ab, c, thenC(l)...);
  }
  (std::make_integer_sequence<int, W>{});
}

// The three floats of L::kWidth consecutive records of three floats (a
// Vec3, a colour), a lane each.
template <typename L, typename T>
[[gnu::always_inline]] inline Point3<typename L::F> Vec3Lanes(const T* v) {
  using F = typename L::F;
  constexpr int W = L::kWidth;
  static_assert(sizeof(T) == 3 * sizeof(float) && sizeof(F) == W * sizeof(float));
  F a, b, c;
  std::memcpy(&a, v, sizeof(F));
  std::memcpy(&b, reinterpret_cast<const char*>(v) + sizeof(F), sizeof(F));
  std::memcpy(&c, reinterpret_cast<const char*>(v) + 2 * sizeof(F), sizeof(F));
  return {EveryThird<W, 0>(a, b, c), EveryThird<W, 1>(a, b, c), EveryThird<W, 2>(a, b, c)};
}

// The four floats at byte `offset` of L::kWidth consecutive records of
// `size` bytes from `records`, a lane each: column k is float k of every
// record's four.
template <typename L>
[[gnu::always_inline]] inline std::array<typename L::F, 4> ColumnLanes(const void* records,
                                                                       std::size_t size,
                                                                       std::size_t offset) {
  const auto* bytes = static_cast<const unsigned char*>(records) + offset;
  // The four rows from record first on, turned into four columns.
  const auto quarter = [&](int first) {
    Float4 r[4];
    for (int k = 0; k < 4; ++k) {
      std::memcpy(&r[k], bytes + static_cast<std::size_t>(first + k) * size, sizeof(Float4));
    }
    const Float4 t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
    const Float4 t1 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
    const Float4 t2 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
    const Float4 t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
    return std::array<Float4, 4>{
        __builtin_shufflevector(t0, t1, 0, 1, 4, 5), __builtin_shufflevector(t0, t1, 2, 3, 6, 7),
        __builtin_shufflevector(t2, t3, 0, 1, 4, 5), __builtin_shufflevector(t2, t3, 2, 3, 6, 7)};
  };
  if constexpr (L::kWidth == 4) {
    return quarter(0);
  } else {
    static_assert(L::kWidth == 8);
    const std::array<Float4, 4> low = quarter(0), high = quarter(4);
    std::array<typename L::F, 4> columns;
    for (int k = 0; k < 4; ++k) {
      columns[k] = __builtin_shufflevector(low[k], high[k], 0, 1, 2, 3, 4, 5, 6, 7);
    }
    return columns;
  }
}

// NormalizeVec3 lane by lane: a zero-length lane is left as it is.
template <typename L>
[[gnu::always_inline]] inline void NormalizeLanes(Point3<typename L::F>& v) {
  const typename L::F length = L::Sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  const typename L::I zero = length == 0;
  v.x = L::Select(zero, v.x, v.x / length);
  v.y = L::Select(zero, v.y, v.y / length);
  v.z = L::Select(zero, v.z, v.z / length);
}

// A value of the scene as the type P of what depends on the point: itself
// for one point, in every lane for a point a lane (v - 0 is v exactly, the
// sign of a zero included).
template <typename P>
[[gnu::always_inline]] inline P Spread(float v) {
  if constexpr (std::is_same_v<P, float>) {
    return v;
  } else {
    return v - P{};
  }
}

// The rays of a packet: one origin for all (P float: the camera's) or one a
// lane (P the lanes' vector), a unit direction per lane. `live` is set for
// the lanes that hold a ray (the others hold copies of lane 0's and are
// never read back).
template <typename L, typename P = float>
struct RayLanes {
  std::conditional_t<std::is_same_v<P, float>, Vec3, Point3<P>> origin;
  typename L::F dx{}, dy{}, dz{};
  typename L::I live{};
};

// The best hit of each lane so far, as Hit keeps it for one ray: distance 0
// for none yet, and the object as one number, its kind, face and index
// packed as kind << 24 | face << 16 | index (an index is at most 32767, a
// table's count being 16 bits, and a face below 256), so that a hit taken
// moves two values a lane, not four.
template <typename L>
struct HitLanes {
  typename L::F distance{};
  typename L::I object{};

  // The lanes of `take` get the candidate t and the object.
  [[gnu::always_inline]] void Take(typename L::I take, typename L::F t, int objectKind, int i,
                                   int f) {
    distance = L::Select(take, t, distance);
    object = SelectInt(take, typename L::I{} + ((objectKind << 24) | (f << 16) | i), object);
  }
  // The first count lanes' hits.
  void Give(Hit* hits, int count) const {
    for (int l = 0; l < count; ++l) {
      hits[l].kind = static_cast<HitKind>(object[l] >> 24);
      hits[l].index = static_cast<std::int16_t>(object[l] & 0xffff);
      hits[l].face = static_cast<std::int16_t>((object[l] >> 16) & 0xff);
      hits[l].distance = distance[l];
    }
  }
  // Nearer for each lane: strictly nearer than the best, or no best yet.
  [[gnu::always_inline]] typename L::I Nearer(typename L::F t) const {
    return (t < distance) | (distance == 0);
  }
};

}  // namespace tracer
