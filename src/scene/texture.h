// The texture table's name resolution: texture names to file names to slots.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "scene/scene.h"

namespace scene {

// The file a texture name is read from: the name with ".bsv" appended when it
// holds no point ("marble" -> "marble.bsv", "marble.img" stays).
std::string TextureFileName(std::string_view name);

// The slot of the texture `name`: an already loaded slot of the same file, or
// the next free slot (raising `runningCount`) filled from the file. Returns 0,
// no texture, when the table has no free slot left.
std::int16_t FindTexture(Scene& scene, platform::DosFiles& files, std::string_view name,
                         std::int16_t& runningCount);

// Fills slot `slot` from the file `fileName`; the slot's name keeps the first
// 12 characters of the file name.
void LoadTexture(Scene& scene, platform::DosFiles& files, std::string_view fileName,
                 std::int16_t slot);

}  // namespace scene
