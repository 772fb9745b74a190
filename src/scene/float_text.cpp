// The shortest text of a float: std::to_chars, or the same built from printf
// where the standard library has no floating-point to_chars.
#include "scene/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace scene {

#if defined(__cpp_lib_to_chars)
std::string ShortestFloatText(float value) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, static_cast<std::size_t>(result.ptr - digits));
}
#else
// A standard library without floating-point to_chars (the WebAssembly
// build's): the same text built by hand. The fewest significant digits that
// read back as the value, then written plainly or with an exponent, whichever
// is shorter (plainly on a tie), as to_chars does.
std::string ShortestFloatText(float value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
  char buffer[64];  // room for the largest float written plainly
  for (int precision = 0; precision < 9; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value) break;
  }
  // buffer is [-]d[.ddd]e±xx: its digits and its decimal exponent.
  const std::string_view text(buffer);
  const bool negative = text[0] == '-';
  const std::size_t e = text.find('e');
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(buffer + e + 1);
  const int n = static_cast<int>(digits.size());

  // A whole number written plainly shows all its digits, exact (as many as
  // the shortest digits padded with zeros would take).
  std::string plain = negative ? "-" : "";
  if (exponent >= n - 1) {
    std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
    plain = buffer;
  } else if (exponent >= 0) {
    const std::size_t point = static_cast<std::size_t>(exponent) + 1;
    plain += digits.substr(0, point) + "." + digits.substr(point);
  } else {
    plain += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  char exponentText[16];
  std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+',
                std::abs(exponent));
  std::string scientific = negative ? "-" : "";
  scientific += digits.substr(0, 1);
  if (n > 1) scientific += "." + digits.substr(1);
  scientific += exponentText;
  return plain.size() <= scientific.size() ? plain : scientific;
}
#endif

}  // namespace scene
