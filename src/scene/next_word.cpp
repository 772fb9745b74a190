// NextWord: the word splitter of the scene reader and the command line.
#include "scene/next_word.h"

namespace scene {

std::string NextWord(std::string& text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return text;
  std::string word = text.substr(0, blank);
  text.erase(0, blank + 1);
  return word;
}

}  // namespace scene
