// The camera a picture starts from, as the command line's --camera and the
// web page's links give it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace frontend {

// The camera start-up is given in place of the origin looking along +z (the
// program's own camera holds it): the position, and the two binary angles as
// typed.
struct HostCamera {
  float Xcam = 0, Ycam = 0, Zcam = 0;
  std::int16_t Xang = 0, Yang = 0;
};

// X, Y, Z, XANG and YANG from five words: the position as the editor's fields
// take it (-32768..32767) but also with a fraction or an exponent, rounded to
// a float; the angles whole numbers, 256 a full turn. Nothing, with the
// first bad word named in `error` ("X needs a number ..."), otherwise.
std::optional<HostCamera> ReadHostCamera(std::span<const std::string> words, std::string& error);

}  // namespace frontend
