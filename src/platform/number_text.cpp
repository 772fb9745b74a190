#include "platform/number_text.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

namespace platform {

std::optional<int> WholeNumber(std::string_view text, int low, int high) {
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || end != text.data() + text.size() || n < low || n > high) {
    return std::nullopt;
  }
  return n;
}

std::optional<double> CoordinateNumber(std::string_view text) {
  // Read with strtod, as every C++ library the program is built with has it
  // for floating point (not all have from_chars); what strtod takes beyond a
  // plain decimal number (leading blanks, a second sign, hexadecimal) is
  // refused first, so the text is the number and nothing else.
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || (plus && text.front() == '-') ||
      std::isspace(static_cast<unsigned char>(text.front())) ||
      text.find_first_of("xX") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  if (errno == ERANGE) return std::nullopt;  // too large, or too small to be told from 0
  // NaN fails both comparisons, so "nan" is refused with the out-of-range
  // values; a NUL inside the text ends the number early and is refused too.
  if (end != copy.c_str() + copy.size() || !(value >= -32768.0 && value <= 32767.0)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace platform
