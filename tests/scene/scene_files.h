// Test helpers for the scene folder: a test machine whose data folder is its
// own, textures written into its current directory, and scene texts from lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/test_machine.h"
#include "scene/bsv_format.h"
#include "scene/scene_text.h"

namespace scene::testing {

// The data folder starts empty, so that an image or texture the test did not
// write is missing rather than found among the shipped ones.
struct SceneFolder : test_support::TestMachine {
  SceneFolder() : TestMachine(OwnDataDir{}) {}

  // A full-size texture whose every texel of plane c is value + c.
  void WriteTexture(std::string_view name, std::int16_t value) const {
    std::vector<std::int16_t> v(3 * 4096);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::int16_t>(value + i / 4096);
    WriteBsv(name, bsv::kTextureLength, v);
  }
};

// The second line of a missing file's message: the current directory, then the
// data folder.
inline std::string LookedIn(const SceneFolder& folder) {
  return std::filesystem::absolute(folder.Dir()).lexically_normal().string() + ", " +
         std::filesystem::absolute(folder.DataDir()).lexically_normal().string();
}

inline SceneText TextOf(const std::vector<std::string>& lines) {
  SceneText text;
  for (std::size_t i = 0; i < lines.size() && i < kSceneLines; ++i) {
    text.SetLine(static_cast<int>(i), lines[i]);
  }
  return text;
}

}  // namespace scene::testing
