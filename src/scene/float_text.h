// A float as the shortest text that reads back as the same float: the editor's
// camera values and the scene checker's messages.
#pragma once

#include <string>

namespace scene {

// Fixed or with an exponent, whichever is shorter (fixed on a tie); a whole
// number written fixed shows all its digits ("-5", "0.5", "1e+08").
std::string ShortestFloatText(float value);

}  // namespace scene
