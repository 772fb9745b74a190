// A scene text from fuzz bytes: each line feed ends a line, every other byte
// (CR, NUL, tab, codes above 127) is a character of it; lines are cut at 80
// characters as the text keeps them, and bytes after line 255 are dropped.
#pragma once

#include <string_view>

#include "scene/scene_text.h"

namespace fuzz {

inline scene::SceneText SceneTextFromBytes(std::string_view bytes) {
  scene::SceneText text;
  for (int i = 0; i < scene::kSceneLines && !bytes.empty(); ++i) {
    const std::size_t end = bytes.find('\n');
    text.SetLine(i, bytes.substr(0, end));
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
  }
  return text;
}

}  // namespace fuzz
