// Escaping the bytes a terminal would act on.
#include "platform/escaped_text.h"

namespace platform {

std::string EscapedText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 128 up are negative; unsigned, they keep both kHex indexes
    // below within 0..15.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u < 127) {
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\0') {
      out += "\\0";
    } else {
      out += "\\x";
      // High four bits first, and two digits even for small values: byte 233 gives 14 and 9, so
      // \xe9.
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

}  // namespace platform
