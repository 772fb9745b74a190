// SaveScene: writes SceneText to a scene file, asking before it replaces a file
// that has content.
#pragma once

#include <string_view>

namespace shell {
struct ProgramState;
}

namespace scene {

// Writes all 256 lines, trailing blanks removed, to `name` (or, for an empty
// name, to state.sceneFileName without asking) and makes it the
// sceneFileName. A file with content is replaced only after "y" to the
// on-screen question. A write the host refuses is told on the screen, waits
// for a key and leaves sceneFileName as it was; the text is never touched.
void SaveScene(shell::ProgramState& state, std::string_view name);

// The line as the file holds it: without its trailing blanks.
std::string_view TrimmedLine(std::string_view line);

}  // namespace scene
