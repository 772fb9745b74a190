// SaveScene: writes SceneText to a scene file, asking before it replaces a file
// that has content.
#pragma once

#include <string>
#include <string_view>

#include "platform/machine.h"
#include "scene/scene_text.h"
#include "tables/tables.h"

namespace scene {

// Writes all 256 lines of `text`, trailing blanks removed, to `name` (or, for
// an empty name, to `sceneFileName` without asking) and makes it the
// sceneFileName. A file with content is replaced only after "y" to the
// question on the visible screen (drawn with the glyphs of `tables`). A write
// the host refuses is told on the screen, waits for a key and leaves
// sceneFileName as it was; the text is never touched.
void SaveScene(platform::Machine& m, const tables::LookupTables& tables, const SceneText& text,
               std::string& sceneFileName, std::string_view name);

// The line as the file holds it: without its trailing blanks.
std::string_view TrimmedLine(std::string_view line);

}  // namespace scene
