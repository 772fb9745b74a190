// Modal one-line input fields: a file name and a camera value. A field draws
// into the ScreenBuffer, shows it, reads keys and returns when Enter comes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/editor_state.h"

namespace editor {

// Any character 32..127; returns the typed text as it stands (may be empty).
std::string EditTextField(Canvas canvas, int x, int y, std::string_view prompt, std::uint8_t fg,
                          std::uint8_t bg);
// Digits and "-" only; returns the number the text starts with (0 if none),
// saturated to -32768..32767.
std::int16_t EditNumberField(Canvas canvas, int x, int y, std::string_view prompt, std::uint8_t fg);

// The value of a field's text: an optional minus sign, then digits, up to the
// first character that cannot continue the number.
std::int16_t ReadFieldNumber(std::string_view text);

}  // namespace editor
