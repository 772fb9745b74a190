// The output step of TraceRay: the colour sums rounded onto the 5:6:5
// scale, one at a time or a packet's lane by lane.
#include <algorithm>
#include <cstdint>

#include "scene/rounding.h"
#include "tracer/lanes.h"
#include "tracer/trace.h"

namespace tracer {
namespace {

constexpr std::int32_t kMaxRedBlue = 31;
constexpr std::int32_t kMaxGreen = 63;

}  // namespace

// Sums beyond the 16-bit range are first held to it, so a channel that bright
// ends at its maximum and spills like any very bright channel; the spill is
// worked in 32 bits, where it cannot overflow. NaN (from degenerate scene
// data) rounds to 0.
RayColor ToRayColor(float accRed, float accGreen, float accBlue) {
  const std::int32_t red = scene::RoundToInt16(accRed);
  const std::int32_t green = scene::RoundToInt16(accGreen);
  const std::int32_t blue = scene::RoundToInt16(accBlue);
  std::int32_t r = red, g = green, b = blue;
  // The tests look at the rounded sums, not at values the spill has raised.
  if (red > kMaxRedBlue) {
    r = kMaxRedBlue;
    g = green + 2 * red - 63;  // an excess e raises green by 2e - 1
    b = blue + red - 31;
  }
  if (blue > kMaxRedBlue) {
    b = kMaxRedBlue;
    g = g + 2 * blue - 63;
    r = r + blue - 31;
  }
  if (green > kMaxGreen) {
    g = kMaxGreen;
    const float half = static_cast<float>(green - 63) / 2;
    r = scene::RoundToInt32(static_cast<float>(r) + half);
    b = scene::RoundToInt32(static_cast<float>(b) + half);
  }
  RayColor color;
  color.red = static_cast<std::int16_t>(std::max(std::min(r, kMaxRedBlue), 0));
  color.green = static_cast<std::int16_t>(std::max(std::min(g, kMaxGreen), 0));
  color.blue = static_cast<std::int16_t>(std::max(std::min(b, kMaxRedBlue), 0));
  return color;
}

namespace {

// Lane by lane, x > y and the lanes where it holds as masks. A comparison's
// lanes need not have I's type (in WebAssembly they are long, 32 bits as
// well): they are read back as I's.
template <typename I>
[[gnu::always_inline]] inline I MaxLanes(I x, I y) {
  return SelectInt(reinterpret_cast<I>(x > y), x, y);
}
template <typename I>
[[gnu::always_inline]] inline I MinLanes(I x, I y) {
  return SelectInt(reinterpret_cast<I>(x < y), x, y);
}

// scene::RoundToInt16 of each lane: NaN becomes 0, and the value is held to
// the 16-bit range before it is rounded, which gives what rounding first and
// holding after does (the ends are whole numbers). Below 2^23 in magnitude,
// |x| + 2^23 lies where the floats are the whole numbers, so the addition
// rounds (halves to even) and taking 2^23 away again is exact.
template <typename L>
[[gnu::always_inline]] inline typename L::I RoundToInt16Lanes(typename L::F x) {
  using F = typename L::F;
  using I = typename L::I;
  F held = L::Select(x == x, x, F{});
  held = L::Select(held < -32768.0f, F{} - 32768.0f, held);
  held = L::Select(held > 32767.0f, F{} + 32767.0f, held);
  const I sign = reinterpret_cast<I>(held) & INT32_MIN;
  const F size = reinterpret_cast<F>(reinterpret_cast<I>(held) & INT32_MAX);
  const F whole = (size + 0x1p23f) - 0x1p23f;
  return __builtin_convertvector(reinterpret_cast<F>(reinterpret_cast<I>(whole) | sign), I);
}

// v + e / 2 (e >= 0) rounded to the nearest whole number, halves to even:
// with s = 2v + e, an odd s lies halfway between s >> 1 (its floor, for
// either sign) and the next number up.
template <typename I>
[[gnu::always_inline]] inline I PlusHalfRounded(I v, I e) {
  const I s = 2 * v + e;
  const I floor = s >> 1;
  return floor + (s & floor & 1);
}

// ToRayColor of up to L::kWidth sums at once, lane by lane, with every step
// worked in every lane (an excess of 0 changes nothing); the comparisons'
// masks are -1 where they hold. The lanes beyond the sums repeat the first.
template <typename L>
[[gnu::always_inline]] inline void ToRayColorsOfLanes(const Rgb* sums, int count,
                                                      RayColor* colors) {
  using F = typename L::F;
  using I = typename L::I;
  F red{}, green{}, blue{};
  if (count == L::kWidth) {
    const Point3<F> all = Vec3Lanes<L>(sums);
    red = all.x;
    green = all.y;
    blue = all.z;
  } else {
    for (int l = 0; l < L::kWidth; ++l) {
      const Rgb& sum = sums[l < count ? l : 0];
      red[l] = sum.red;
      green[l] = sum.green;
      blue[l] = sum.blue;
    }
  }
  const I r = RoundToInt16Lanes<L>(red), g = RoundToInt16Lanes<L>(green);
  const I b = RoundToInt16Lanes<L>(blue);
  const I redOver = r > kMaxRedBlue, blueOver = b > kMaxRedBlue, greenOver = g > kMaxGreen;
  const I redExcess = (r - kMaxRedBlue) & redOver;
  const I blueExcess = (b - kMaxRedBlue) & blueOver;
  const I greenExcess = (g - kMaxGreen) & greenOver;
  // Red above 31 raises green by 2e - 1 and blue by e; blue above 31 (held
  // there whatever red gave it) raises green by 2e - 1 and red by e; green
  // above 63 is held there and raises red and blue by half its excess.
  const I spill = (2 * redExcess + redOver + 2 * blueExcess + blueOver) & ~greenOver;
  const I outGreen = MinLanes(g, I{} + kMaxGreen) + spill;
  const I outRed = PlusHalfRounded(r - redExcess + blueExcess, greenExcess);
  const I outBlue = PlusHalfRounded(b - blueExcess + (redExcess & ~blueOver), greenExcess);
  const auto clamp = [](I v, int top) { return MaxLanes(MinLanes(v, I{} + top), I{}); };
  const I rr = clamp(outRed, kMaxRedBlue), gg = clamp(outGreen, kMaxGreen);
  const I bb = clamp(outBlue, kMaxRedBlue);
  for (int l = 0; l < count; ++l) {
    colors[l].red = static_cast<std::int16_t>(rr[l]);
    colors[l].green = static_cast<std::int16_t>(gg[l]);
    colors[l].blue = static_cast<std::int16_t>(bb[l]);
  }
}

void ToRayColorsOfFour(const Rgb* sums, int count, RayColor* colors) {
  ToRayColorsOfLanes<Lanes4>(sums, count, colors);
}

#if defined(RETRORAY_HAS_LANES8)
// Everything it calls is inlined into it, as with the hits (packet_hit.cpp).
__attribute__((target("avx2"), flatten)) void ToRayColorsOfEight(const Rgb* sums, int count,
                                                                 RayColor* colors) {
  ToRayColorsOfLanes<Lanes8>(sums, count, colors);
}
#endif

}  // namespace

void ToRayColors(const Rgb* sums, int count, RayColor* colors, LanePath path) {
  const int width = path == LanePath::kEight && CanRunLanes(path) ? 8 : 4;
#if defined(RETRORAY_HAS_LANES8)
  // A packet's sums in one pass of the lanes, the usual case, straight away.
  if (width == 8 && count > 0 && count <= 8) {
    ToRayColorsOfEight(sums, count, colors);
    return;
  }
#endif
  for (int first = 0; first < count; first += width) {
    const int n = std::min(width, count - first);
#if defined(RETRORAY_HAS_LANES8)
    if (width == 8) {
      ToRayColorsOfEight(sums + first, n, colors + first);
      continue;
    }
#endif
    ToRayColorsOfFour(sums + first, n, colors + first);
  }
}

}  // namespace tracer
