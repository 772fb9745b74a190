// The input fields. Both share one loop; they differ in which characters they
// take and in what they return. There is no insert mode: a character typed
// inside the text replaces the one under the cursor.
#include "editor/input_fields.h"

#include <limits>

#include "console/console.h"
#include "editor/draw.h"

namespace editor {
namespace {

constexpr std::uint8_t kFieldCursorColour = 14;

bool IsNumberCharacter(std::uint8_t c) { return (c >= '0' && c <= '9') || c == '-'; }
bool IsTextCharacter(std::uint8_t c) { return c >= 32 && c <= 127; }

// Runs the field loop from an empty text at (fx, y) until Enter.
template <typename Accepts>
std::string RunField(Canvas canvas, int fx, int y, std::uint8_t fg, Accepts accepts) {
  std::string text;
  std::size_t p = 1;  // the cell the next character lands on, 1..size + 1
  for (;;) {
    DrawText(canvas, fx, y, text, fg, 0);
    // The two blanks after the text wipe what a deletion has just uncovered.
    DrawText(canvas, fx + 8 * static_cast<int>(text.size()), y, "  ", fg, 0);
    const long long cursorX = fx + 8LL * static_cast<long long>(p - 1);
    // A cursor past the right edge would draw nothing; the line's coordinates
    // are only formed while they fit the screen.
    if (cursorX <= kScreenWidth - 1) {
      const auto cx = static_cast<std::int16_t>(cursorX);
      DrawLine(canvas, cx, static_cast<std::int16_t>(y + 7), static_cast<std::int16_t>(cx + 7),
               static_cast<std::int16_t>(y + 7), kFieldCursorColour);
    }
    ShowScreenBuffer(canvas);

    const auto key = console::ReadKey(canvas.machine);
    if (!key) continue;
    const std::size_t n = text.size();
    if (key->extended) {
      switch (key->code) {
        case platform::scan::kLeft:
          if (p > 1) --p;
          break;
        case platform::scan::kRight:
          if (n >= p) ++p;
          break;
        case platform::scan::kHome:
          p = 1;
          break;
        case platform::scan::kEnd:
          p = n + 1;
          break;
        case platform::scan::kDelete:
          // On the last character or after it, Delete does nothing.
          if (n > p) text.erase(p - 1, 1);
          break;
        default:
          break;
      }
      continue;
    }
    if (key->code == console::kEnterKey) return text;
    if (key->code == console::kBackspaceKey) {
      if (p > 1) {
        text.erase(p - 2, 1);
        --p;
      }
      continue;
    }
    if (accepts(key->code)) {
      const char c = static_cast<char>(key->code);
      if (p <= n) {
        text[p - 1] = c;
      } else {
        text.push_back(c);
      }
      ++p;
    }
  }
}

}  // namespace

std::string EditTextField(Canvas canvas, int x, int y, std::string_view prompt, std::uint8_t fg,
                          std::uint8_t bg) {
  DrawText(canvas, x, y, prompt, fg, bg);
  return RunField(canvas, x + 8 * static_cast<int>(prompt.size()), y, fg, IsTextCharacter);
}

std::int16_t EditNumberField(Canvas canvas, int x, int y, std::string_view prompt,
                             std::uint8_t fg) {
  DrawText(canvas, x, y, prompt, fg, 0);
  return ReadFieldNumber(
      RunField(canvas, x + 8 * static_cast<int>(prompt.size()), y, fg, IsNumberCharacter));
}

std::int16_t ReadFieldNumber(std::string_view text) {
  constexpr long kMin = std::numeric_limits<std::int16_t>::min();
  constexpr long kMax = std::numeric_limits<std::int16_t>::max();
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  // Numbers beyond the 16-bit range saturate (99999 gives 32767); the sum stops
  // growing once it is past the limit, so any number of digits is safe.
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value <= kMax + 1) value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  if (value < kMin) return static_cast<std::int16_t>(kMin);
  if (value > kMax) return static_cast<std::int16_t>(kMax);
  return static_cast<std::int16_t>(value);
}

}  // namespace editor
