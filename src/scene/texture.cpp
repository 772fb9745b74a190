// Texture slots are filled in the order in which distinct file names first
// occur in the blocks, and every object naming the same file shares one slot.
#include "scene/texture.h"

#include <algorithm>

#include "scene/image_file.h"

namespace scene {

std::string TextureFileName(std::string_view name) {
  std::string fileName(name);
  if (fileName.find('.') == std::string::npos) fileName += ".bsv";
  return fileName;
}

std::int16_t FindTexture(Scene& scene, platform::DosFiles& files, std::string_view name,
                         std::int16_t& runningCount) {
  const std::string fileName = TextureFileName(name);
  // Slots are matched by the whole file name rather than by the 12 characters
  // the slot's name keeps: a longer name then finds its slot again instead of
  // taking a new one each time, which would run past the table that the count
  // pass sized for distinct names.
  for (std::int16_t j = 1; j <= runningCount; ++j) {
    if (scene.textures[j].fileName == fileName) return j;
  }
  // The count pass counts every distinct name, so this holds for any text;
  // the test keeps a table that was sized otherwise from being overrun.
  if (runningCount + 1 >= static_cast<int>(scene.textures.size())) return 0;
  ++runningCount;
  LoadTexture(scene, files, fileName, runningCount);
  return runningCount;
}

void LoadTexture(Scene& scene, platform::DosFiles& files, std::string_view fileName,
                 std::int16_t slot) {
  TextureSlot& target = scene.textures[slot];
  target.name = BlankSlotName();
  std::copy_n(fileName.begin(), std::min<std::size_t>(fileName.size(), kSlotNameLength),
              target.name.begin());
  target.fileName = fileName;
  LoadImageFile(files, fileName, ImageBytes(target.texels));
}

}  // namespace scene
