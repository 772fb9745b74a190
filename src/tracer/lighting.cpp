// PacketLocalColours: the lights of a packet's hit points, one point a lane,
// each light taken for all of them at once as the one ray takes it, as soon
// as its shadow scan has its factors: the sums gather light by light in
// table order, a lane's sum changing only where the one ray's would.
#include "tracer/lighting.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "exact_math/exact_math.h"
#include "tracer/object_tables.h"
#include "tracer/shadow_lanes.h"

namespace tracer {

float SpecularPower(float s, float exponent) {
  if (s == 0) return 0;
  return exact_math::PowThen(static_cast<double>(s), static_cast<double>(exponent),
                             [](double power) { return static_cast<float>(power); });
}

namespace {

// The lights' inputs of L::kWidth lit points, a point a lane: their points,
// normals, directions, highlights and base colours as a gather lane by lane
// takes them, by wide loads of the records. (The colours' 16-bit whole
// numbers come out of the 32 bits around them, as floats exactly.)
template <typename L>
[[gnu::always_inline]] inline void WholeLanes(
    const Vec3* points, const Vec3* directions, const SurfaceSample* surfaces,
    Point3<typename L::F>& point, Point3<typename L::F>& normal, Point3<typename L::F>& direction,
    typename L::F& strength, typename L::F& exponent, typename L::F& red, typename L::F& green,
    typename L::F& blue) {
  using F = typename L::F;
  using I = typename L::I;
  static_assert(std::endian::native == std::endian::little);
  static_assert(offsetof(SurfaceSample, normal) == 0 && offsetof(SurfaceSample, v) == 16 &&
                offsetof(SurfaceSample, baseColor) == 20 &&
                offsetof(SurfaceSample, transmission) == 32 &&
                offsetof(SurfaceSample, specularExponent) == 40 &&
                offsetof(SurfaceSample, specularStrength) == 44);
  point = Vec3Lanes<L>(points);
  direction = Vec3Lanes<L>(directions);
  constexpr std::size_t kSize = sizeof(SurfaceSample);
  const auto front = ColumnLanes<L>(surfaces, kSize, 0);    // the normal, u
  const auto middle = ColumnLanes<L>(surfaces, kSize, 16);  // v, the colour, bumpity
  const auto back = ColumnLanes<L>(surfaces, kSize, 32);    // the factors
  normal = {front[0], front[1], front[2]};
  exponent = back[2];
  strength = back[3];
  // The low 16 bits of each number with their sign, and the high ones.
  const auto low = [](I v) { return ((v & 0xffff) ^ 0x8000) - 0x8000; };
  const I redGreen = reinterpret_cast<I>(middle[1]), blueRest = reinterpret_cast<I>(middle[2]);
  red = __builtin_convertvector(low(redGreen), F);
  green = __builtin_convertvector(redGreen >> 16, F);
  blue = __builtin_convertvector(low(blueRest), F);
}

template <typename L>
[[gnu::always_inline]] inline void LocalColoursOfLanes(const scene::Scene& scene,
                                                       const LightBuffer* buffer,
                                                       const Vec3* points, const Vec3* directions,
                                                       const SurfaceSample* surfaces,
                                                       const bool* lit, int count, Rgb* local) {
  using F = typename L::F;
  using I = typename L::I;
  Point3<F> point, normal, direction;
  F strength{}, exponent{}, red{}, green{}, blue{};
  // A packet with a lit point in every lane (the usual case) takes each in
  // its own lane by wide loads; otherwise the lanes without one repeat the
  // first lit one's.
  I live;
  if (count == L::kWidth && std::all_of(lit, lit + count, [](bool b) { return b; })) {
    WholeLanes<L>(points, directions, surfaces, point, normal, direction, strength, exponent, red,
                  green, blue);
    live = ~I{};
  } else {
    const LitLanes<L> lanes = LitLanesOf<L>(lit, count);
    if (!lanes.any) return;
#pragma GCC unroll 8
    for (int l = 0; l < L::kWidth; ++l) {
      const int from = lanes.from[l];
      const SurfaceSample& surface = surfaces[from];
      point.x[l] = points[from].x;
      point.y[l] = points[from].y;
      point.z[l] = points[from].z;
      normal.x[l] = surface.normal.x;
      normal.y[l] = surface.normal.y;
      normal.z[l] = surface.normal.z;
      direction.x[l] = directions[from].x;
      direction.y[l] = directions[from].y;
      direction.z[l] = directions[from].z;
      strength[l] = surface.specularStrength;
      exponent[l] = surface.specularExponent;
      red[l] = static_cast<float>(surface.baseColor[0]);
      green[l] = static_cast<float>(surface.baseColor[1]);
      blue[l] = static_cast<float>(surface.baseColor[2]);
    }
    live = lanes.live;
  }
  const I shiny = live & (strength > 0);
  Point3<F> diffuse, specular;
  // Each light as its shadow scan ends, its factors still in their lanes.
  ShadowsOfLanes<L>(scene, buffer, point, live, [&](int light, F shade) {
    // Where the one ray skips the light (no light gets through), the lane's
    // sums stay as they are.
    const I on = live & (shade > 0);
    if (L::Bits(on) == 0) return;
    const scene::Light& source = scene.lights[light];
    Point3<F> toLight = source.position - point;
    NormalizeLanes<L>(toLight);
    // Not clamped: a light behind the surface subtracts from the sum.
    const F d = DotLanes(toLight, normal) * shade;
    const float r = source.color[0], g = source.color[1], b = source.color[2];
    diffuse.x = L::Select(on, diffuse.x + r * d, diffuse.x);
    diffuse.y = L::Select(on, diffuse.y + g * d, diffuse.y);
    diffuse.z = L::Select(on, diffuse.z + b * d, diffuse.z);
    const I highlit = on & shiny;
    if (L::Bits(highlit) == 0) return;
    F s = Highlight<L>(toLight, normal, direction);
    s = L::Select(s < 0, F{}, s);
    // The power only where it is not 0 (SpecularPower's own first case).
    F power{};
    for (int bits = L::Bits(highlit & (s != 0)); bits != 0; bits &= bits - 1) {
      const int l = std::countr_zero(static_cast<unsigned>(bits));
      power[l] = SpecularPower(s[l], exponent[l]);
    }
    s = power * shade * strength;
    specular.x = L::Select(highlit, specular.x + r * s, specular.x);
    specular.y = L::Select(highlit, specular.y + g * s, specular.y);
    specular.z = L::Select(highlit, specular.z + b * s, specular.z);
  });
  const F litRed = LitChannel(red, diffuse.x, 32, specular.x);
  const F litGreen = LitChannel(green, diffuse.y, 64, specular.y);
  const F litBlue = LitChannel(blue, diffuse.z, 32, specular.z);
  for (int l = 0; l < count; ++l) {
    if (lit[l]) local[l] = {litRed[l], litGreen[l], litBlue[l]};
  }
}

void LocalColoursOfFour(const scene::Scene& scene, const LightBuffer* buffer, const Vec3* points,
                        const Vec3* directions, const SurfaceSample* surfaces, const bool* lit,
                        int count, Rgb* local) {
  LocalColoursOfLanes<Lanes4>(scene, buffer, points, directions, surfaces, lit, count, local);
}

#if defined(RETRORAY_HAS_LANES8)
// Everything it calls is inlined into it, as with the hits (packet_hit.cpp).
__attribute__((target("avx2"), flatten)) void LocalColoursOfEight(
    const scene::Scene& scene, const LightBuffer* buffer, const Vec3* points,
    const Vec3* directions, const SurfaceSample* surfaces, const bool* lit, int count, Rgb* local) {
  LocalColoursOfLanes<Lanes8>(scene, buffer, points, directions, surfaces, lit, count, local);
}
#endif

}  // namespace

bool PacketLocalColours(const scene::Scene& scene, const LightBuffer* buffer, LanePath path,
                        const Vec3* points, const Vec3* directions, const SurfaceSample* surfaces,
                        const bool* lit, int count, Rgb* local) {
  if (path == LanePath::kOne || !CanRunLanes(path)) return false;
#if defined(RETRORAY_HAS_LANES8)
  // A packet's points in one pass of the lanes, the usual case, straight away.
  if (path == LanePath::kEight && count <= 8) {
    LocalColoursOfEight(scene, buffer, points, directions, surfaces, lit, count, local);
    return true;
  }
#endif
  const int width = static_cast<int>(path);
  for (int first = 0; first < count; first += width) {
    const int n = count - first < width ? count - first : width;
#if defined(RETRORAY_HAS_LANES8)
    if (width == 8) {
      LocalColoursOfEight(scene, buffer, points + first, directions + first, surfaces + first,
                          lit + first, n, local + first);
      continue;
    }
#endif
    LocalColoursOfFour(scene, buffer, points + first, directions + first, surfaces + first,
                       lit + first, n, local + first);
  }
  return true;
}

}  // namespace tracer
