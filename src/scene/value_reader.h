// Reading the number words of a scene: a sign, digits with an optional point,
// an optional exponent; whatever does not read as a number is 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace scene {

// How many characters at the start of `word` form the number that is read (0
// when it does not start with one): the word reads as it stands only when this
// is its whole length.
std::size_t NumberLength(std::string_view word);
// The value of the longest number at the start of `word`, or 0 when it does not
// start with one. Rounded to the nearest double, so a value beyond its range is
// an infinity; never NaN.
double ReadNumber(std::string_view word);
// The value rounded to the nearest single-precision float, as IEEE rounding
// does: beyond the float range it is an infinity of its sign, below half the
// smallest subnormal a zero of its sign.
float ReadFloat(std::string_view word);
// The value rounded to the nearest integer (halves to the even neighbour) and
// held within -32768..32767.
std::int16_t ReadInteger(std::string_view word);

}  // namespace scene
