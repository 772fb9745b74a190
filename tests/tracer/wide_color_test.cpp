// The tracer's colour before its rounding, and its spill and clamp unrounded.
#include "tracer/wide_color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tracer/scene_builder.h"

namespace tracer {
namespace {

// Whole sums, spills among them, give ToRayColor's colour, exactly but where
// green spills an odd excess: ToRayColor rounds the half it adds to red and
// blue, to the even neighbour.
TEST(ToWideColor, AtWholeSumsIsTheRoundedColour) {
  for (int r = -4; r <= 72; r += 2) {
    for (int g = -4; g <= 140; g += 3) {
      for (int b = -4; b <= 72; b += 5) {
        const auto fr = static_cast<float>(r), fg = static_cast<float>(g),
                   fb = static_cast<float>(b);
        const RayColor screen = ToRayColor(fr, fg, fb);
        const WideColor wide = ToWideColor({fr, fg, fb});
        const float halves = g > 63 && (g - 63) % 2 == 1 ? 0.5f : 1e-4f;
        ASSERT_NEAR(wide.red * 31, screen.red, halves) << r << " " << g << " " << b;
        ASSERT_NEAR(wide.green * 63, screen.green, 1e-4) << r << " " << g << " " << b;
        ASSERT_NEAR(wide.blue * 31, screen.blue, halves) << r << " " << g << " " << b;
      }
    }
  }
}

// Between whole sums the colour moves smoothly, within half a level of the
// rounded one where nothing spills, and never outside 0..1.
TEST(ToWideColor, BetweenWholeSumsStaysNearTheRoundedColour) {
  for (float r = -1; r <= 31.4f; r += 0.37f) {
    for (float g = -1; g <= 63.4f; g += 0.53f) {
      const RayColor screen = ToRayColor(r, g, 31.49f - (r + 1) / 2);
      const WideColor wide = ToWideColor({r, g, 31.49f - (r + 1) / 2});
      // Half a level, and the float error of the scaling.
      constexpr float kHalf = 0.5f + 1e-3f;
      ASSERT_LE(std::abs(wide.red * 31 - screen.red), kHalf) << r << " " << g;
      ASSERT_LE(std::abs(wide.green * 63 - screen.green), kHalf) << r << " " << g;
      ASSERT_LE(std::abs(wide.blue * 31 - screen.blue), kHalf) << r << " " << g;
    }
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    Rgb in;
    WideColor out;
  };
  const Case cases[] = {
      {{nan, 0, nan}, {0, 0, 0}},      // NaN reads as 0, as ToRayColor rounds it
      {{inf, 0, 0}, {1, 1, 1}},        // held to the 16-bit range, spilt to white
      {{-inf, 63, -1e9f}, {0, 1, 0}},  // below 0: 0
      {{31.49f, 0, 0}, {1, 0, 0}},     // just below the spill: clamped, nothing spilt
  };
  for (const Case& c : cases) {
    const WideColor w = ToWideColor(c.in);
    EXPECT_FLOAT_EQ(w.red, c.out.red) << c.in.red;
    EXPECT_FLOAT_EQ(w.green, c.out.green) << c.in.red;
    EXPECT_FLOAT_EQ(w.blue, c.out.blue) << c.in.red;
  }
}

// TraceRay is TraceRayUnrounded and then ToRayColor, mirrors and glass too.
TEST(TraceRayUnrounded, RoundedIsTraceRay) {
  tracer_test::TraceWorld world;
  scene::SurfaceProps glass = tracer_test::Opaque(20, 40, 25);
  glass.opacity = 0.5f;
  scene::SurfaceProps mirror = tracer_test::Opaque(10, 50, 5);
  mirror.reflectivity = 0.6f;
  mirror.specularStrength = 0.3f;
  mirror.specularExponent = 12;
  world.builder.Sphere({-3, 0, 12}, 4, glass);
  world.builder.Sphere({4, 1, 15}, 4, mirror);
  world.builder.Sphere({0, 0, 30}, 10);
  world.builder.Light({0, 8, 0});
  int lit = 0;
  for (int i = -20; i <= 20; ++i) {
    for (int j = -15; j <= 15; ++j) {
      const Vec3 direction{static_cast<float>(i) / 20, static_cast<float>(j) / 20, 1};
      Vec3 o1{0, 0, 0}, d1 = direction, o2{0, 0, 0}, d2 = direction;
      RayColor traced;
      TraceRay(world.Inputs(), o1, d1, traced.red, traced.green, traced.blue, 0);
      const Rgb acc = TraceRayUnrounded(world.Inputs(), o2, d2, 0);
      const RayColor rounded = ToRayColor(acc.red, acc.green, acc.blue);
      ASSERT_EQ(traced.red, rounded.red) << i << " " << j;
      ASSERT_EQ(traced.green, rounded.green) << i << " " << j;
      ASSERT_EQ(traced.blue, rounded.blue) << i << " " << j;
      if (traced.green > 0) ++lit;
    }
  }
  EXPECT_GT(lit, 200);
}

}  // namespace
}  // namespace tracer
