// NextWord: splits the first blank-delimited word off a string.
#pragma once

#include <string>

namespace scene {

// The text before the first blank, and `text` becomes what follows that blank.
// Without a blank the whole text is the word and `text` stays as it is, so a
// caller that keeps asking gets the last word again and again. Two blanks in a
// row give an empty word.
std::string NextWord(std::string& text);

}  // namespace scene
