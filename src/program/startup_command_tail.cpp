// The command tail: the scene file name and the run mode.
#include <algorithm>

#include "program/startup.h"
#include "scene/next_word.h"

namespace program {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool ContainsNoGui(std::string_view text) {
  constexpr std::string_view kWord = "NOGUI";
  const auto match = std::search(text.begin(), text.end(), kWord.begin(), kWord.end(),
                                 [](char a, char b) { return Upper(a) == b; });
  return match != text.end();
}

}  // namespace

CommandLine ReadCommandTail(std::string_view tail) {
  // The tail ends at the carriage return that DOS puts after it.
  tail = tail.substr(0, tail.find('\r'));
  const std::size_t start = tail.find_first_not_of(' ');
  std::string rest(start == std::string_view::npos ? std::string_view{} : tail.substr(start));
  std::transform(rest.begin(), rest.end(), rest.begin(), Upper);
  CommandLine line;
  line.sceneFileName = scene::NextWord(rest);
  line.batch = ContainsNoGui(rest);
  return line;
}

}  // namespace program
