// LoadScene: replaces SceneText with the lines of a scene file.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "scene/scene_text.h"

namespace scene {

// DOS names have at most 12 characters (8.3), counted with any path part.
constexpr std::size_t kMaxFileNameLength = 12;

// Loads the file `name` into `text` and sets `sceneFileName`. An empty name, a
// name over 12 characters, a missing file or an empty file change nothing; an
// empty file is deleted and a missing one is not created.
void LoadScene(platform::DosFiles& files, SceneText& text, std::string& sceneFileName,
               std::string_view name);

}  // namespace scene
