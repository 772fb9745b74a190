#include "platform/number_text.h"

#include <charconv>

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
  double value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;  // from_chars takes no plus sign
  const auto [end, ec] = std::from_chars(first, last, value);
  // NaN fails both comparisons, so "nan" is refused with the out-of-range values.
  if (ec != std::errc{} || end != last || !(value >= -32768.0 && value <= 32767.0)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace platform
