// SceneText: the scene as the user edits it, 256 lines of exactly 80 characters.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace scene {

constexpr int kSceneLines = 256;
constexpr int kLineLength = 80;

using SceneLine = std::array<char, kLineLength>;

struct SceneText {
  std::array<SceneLine, kSceneLines> lines;

  SceneText() { Clear(); }
  void Clear() {
    for (auto& line : lines) line.fill(' ');
  }
  // Stores `text` in line i, cut after the 80th character or padded with blanks.
  void SetLine(int i, std::string_view text) {
    SceneLine& line = lines[i];
    line.fill(' ');
    for (std::size_t k = 0; k < text.size() && k < line.size(); ++k) line[k] = text[k];
  }
  std::string_view Line(int i) const { return {lines[i].data(), lines[i].size()}; }
};

}  // namespace scene
