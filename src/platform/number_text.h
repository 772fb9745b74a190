// Numbers read from a word of text that must be the number and nothing else,
// as the command line and the camera path take them.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// A whole decimal number from `low` to `high`: the whole text, no sign but a
// leading minus.
std::optional<int> WholeNumber(std::string_view text, int low, int high);

// A camera coordinate or angle: what the editor's fields take, -32768..32767,
// but also a fraction or an exponent ("-2.5", "1e2") and a leading plus sign.
std::optional<double> CoordinateNumber(std::string_view text);

}  // namespace platform
