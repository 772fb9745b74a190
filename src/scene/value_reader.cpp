// The number reader of the scene text. Words are matched by hand against the
// one form the scene format knows and then converted by std::from_chars, which
// rounds correctly and does not depend on the locale (or, where the standard
// library lacks it for floating point, by strtod, which also rounds correctly).
#include "scene/value_reader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

#include "scene/rounding.h"

namespace scene {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number at the start of a word: its sign, the digits and point and
// exponent after the sign, and whether its size is above 1 (used only to tell
// an overflow from an underflow when the converter reports neither).
struct NumberText {
  bool negative = false;
  std::string_view unsignedText;
  bool large = false;
};

// Sign, digits with an optional point (at least one digit), then "e", an
// optional sign and at least one digit. Reading stops at the first character
// that does not fit; an exponent without digits is not part of the number.
bool MatchNumber(std::string_view word, NumberText& number) {
  std::size_t i = 0;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
    number.negative = word[i] == '-';
    ++i;
  }
  const std::size_t start = i;
  // Position of the first non-zero digit, counted in decimal places from the point.
  long leadingPlace = 0;
  bool seenNonZero = false;
  std::size_t intDigits = 0;
  while (i < word.size() && IsDigit(word[i])) {
    if (!seenNonZero && word[i] != '0') seenNonZero = true;
    if (seenNonZero) ++leadingPlace;
    ++i;
    ++intDigits;
  }
  std::size_t fracDigits = 0;
  if (i < word.size() && word[i] == '.') {
    ++i;
    while (i < word.size() && IsDigit(word[i])) {
      if (!seenNonZero) {
        --leadingPlace;
        seenNonZero = word[i] != '0';
      }
      ++i;
      ++fracDigits;
    }
  }
  if (intDigits + fracDigits == 0) return false;
  std::size_t end = i;
  long exponent = 0;
  if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < word.size() && (word[j] == '+' || word[j] == '-')) {
      negativeExponent = word[j] == '-';
      ++j;
    }
    if (j < word.size() && IsDigit(word[j])) {
      while (j < word.size() && IsDigit(word[j])) {
        if (exponent < 100000) exponent = exponent * 10 + (word[j] - '0');
        ++j;
      }
      if (negativeExponent) exponent = -exponent;
      end = j;
    }
  }
  number.unsignedText = word.substr(start, end - start);
  number.large = seenNonZero && leadingPlace + exponent > 0;
  return true;
}

#if defined(__cpp_lib_to_chars)
// from_chars reads "5." and ".5" as the digits they hold, like the matcher. Out
// of range it leaves the value alone; `large` tells an overflow from an
// underflow.
template <typename T>
T ConvertDigits(const NumberText& number) {
  T value{0};
  const char* first = number.unsignedText.data();
  const char* last = first + number.unsignedText.size();
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    return number.large ? std::numeric_limits<T>::infinity() : T{0};
  }
  return result.ec == std::errc{} ? value : T{0};
}
#else
// A standard library without floating-point from_chars (the WebAssembly
// build's): strtof and strtod round correctly too, out of range as well (an
// overflow gives infinity, an underflow zero or a subnormal), and the matched
// text holds only digits, a point and an exponent, which they read alike in
// every locale the program runs in (it never sets one).
template <typename T>
T ConvertDigits(const NumberText& number) {
  const std::string text(number.unsignedText);
  if constexpr (std::is_same_v<T, float>) {
    return std::strtof(text.c_str(), nullptr);
  } else {
    return std::strtod(text.c_str(), nullptr);
  }
}
#endif

// The matched number converted to T and rounded as IEEE arithmetic rounds: a
// value beyond T's range becomes an infinity of its sign, one below half the
// smallest subnormal becomes a zero of its sign, and subnormals are kept.
template <typename T>
T Convert(std::string_view word) {
  NumberText number;
  if (!MatchNumber(word, number)) return T{0};
  const T value = ConvertDigits<T>(number);
  return number.negative ? -value : value;
}

}  // namespace

std::size_t NumberLength(std::string_view word) {
  NumberText number;
  if (!MatchNumber(word, number)) return 0;
  return static_cast<std::size_t>(number.unsignedText.data() + number.unsignedText.size() -
                                  word.data());
}

double ReadNumber(std::string_view word) { return Convert<double>(word); }

float ReadFloat(std::string_view word) { return Convert<float>(word); }

std::int16_t ReadInteger(std::string_view word) {
  // Rounded first (halves to even), then held within the 16-bit range rather
  // than wrapped; an infinity is held at the end of its sign.
  return scene::RoundToInt16(ReadNumber(word));
}

}  // namespace scene
