// Reading the number words of a scene: a sign, digits with an optional point,
// an optional exponent; whatever does not read as a number is 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace scene {

// The value of the longest number at the start of `word`, or 0 when it does not
// start with one. Always finite.
double ReadNumber(std::string_view word);
// The value rounded to the nearest single-precision float.
float ReadFloat(std::string_view word);
// The value rounded to the nearest integer (halves to the even neighbour) and
// held within -32768..32767.
std::int16_t ReadInteger(std::string_view word);

}  // namespace scene
