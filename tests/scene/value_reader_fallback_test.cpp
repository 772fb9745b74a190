// The number reader both ways it converts the matched digits: by the standard
// library's from_chars, and by strtod and strtof for a standard library
// without floating-point from_chars (the WebAssembly build's). The second is
// compiled here once more with from_chars hidden, and must read every word to
// the same bits as the first.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "scene/rounding.h"
#include "scene/value_reader.h"

#undef __cpp_lib_to_chars
namespace by_strtod::scene {
using ::scene::RoundToInt16;  // the reader's rounding helper, from the library
}  // namespace by_strtod::scene
namespace by_strtod {
#include "scene/value_reader.cpp"  // NOLINT: the fallback, under another namespace
}  // namespace by_strtod

namespace scene {
namespace {

template <typename T>
bool SameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ValueReaderFallback, ReadsEveryWordToTheSameBits) {
  std::vector<std::string> words = {"0",
                                    "-0",
                                    "5.",
                                    ".5",
                                    "-2.5",
                                    "1e3",
                                    "1E-3",
                                    "3.4028235e38",
                                    "3.4028236e38",
                                    "-3.5e38",
                                    "1e39",
                                    "1e-38",
                                    "1e-40",
                                    "1.4e-45",
                                    "7e-46",
                                    "7.1e-46",
                                    "1e-46",
                                    "1e308",
                                    "1.8e308",
                                    "-1e400",
                                    "4.9e-324",
                                    "2.5e-324",
                                    "2.4e-324",
                                    "1e-400",
                                    "0.1",
                                    "16777217",
                                    "x",
                                    "",
                                    "1e",
                                    "1e+",
                                    "-",
                                    ".",
                                    "00012.5000e-0001",
                                    "123456789012345678901234567890"};
  // Digits, points and exponents of every length.
  std::uint32_t seed = 7;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string w = next(4) == 0 ? "-" : "";
    for (std::uint32_t d = next(12); d > 0; --d) w += static_cast<char>('0' + next(10));
    if (next(2) == 0) w += '.';
    for (std::uint32_t d = next(10); d > 0; --d) w += static_cast<char>('0' + next(10));
    if (next(2) == 0) w += (next(2) == 0 ? "e-" : "e") + std::to_string(next(420));
    words.push_back(w);
  }
  for (const std::string& w : words) {
    ASSERT_TRUE(SameBits(by_strtod::scene::ReadFloat(w), ReadFloat(w))) << "word=" << w;
    ASSERT_TRUE(SameBits(by_strtod::scene::ReadNumber(w), ReadNumber(w))) << "word=" << w;
  }
}

}  // namespace
}  // namespace scene
