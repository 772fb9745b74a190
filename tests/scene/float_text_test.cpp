// The shortest float text both ways it is built: by the standard library's
// to_chars, and by hand for a standard library without it (the WebAssembly
// build's). The second is compiled here once more with to_chars hidden, and
// must give the same text as the first.
#include "scene/float_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#undef __cpp_lib_to_chars
namespace by_hand {
#include "scene/float_text.cpp"  // NOLINT: the fallback, under another namespace
}  // namespace by_hand

namespace scene {
namespace {

TEST(ShortestFloatText, WholeNumbersFixedOthersShortest) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {{0.0f, "0"},         {-5.0f, "-5"},
                        {32767.0f, "32767"}, {-32768.0f, "-32768"},
                        {10000.0f, "10000"}, {100000.0f, "1e+05"},
                        {0.5f, "0.5"},       {0.001f, "0.001"},
                        {1e8f, "1e+08"},     {123456789.0f, "123456792"},
                        {1.5e-7f, "1.5e-07"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ShortestFloatText(c.value), c.text) << c.value;
    EXPECT_EQ(by_hand::scene::ShortestFloatText(c.value), c.text) << c.value;
  }
}

TEST(ShortestFloatText, ByHandAsTheStandardLibrary) {
  const auto same = [](float v) {
    const std::string expected = ShortestFloatText(v);
    const std::string actual = by_hand::scene::ShortestFloatText(v);
    EXPECT_EQ(actual, expected) << std::hexfloat << v;
    return actual == expected;
  };
  // Every whole number the editor can store, then floats of every size.
  for (int i = -32768; i <= 32767; ++i) {
    if (!same(static_cast<float>(i))) return;
  }
  std::uint32_t bits = 12345;
  for (int i = 0; i < 200000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v) && !same(v)) return;
  }
  for (const float v : {std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                        std::numeric_limits<float>::denorm_min(), -0.0f}) {
    same(v);
  }
}

}  // namespace
}  // namespace scene
