// LoadScene: the file test, then the lines into SceneText.
#include "scene/scene_load.h"

namespace scene {

void LoadScene(platform::DosFiles& files, SceneText& text, std::string& sceneFileName,
               std::string_view name) {
  if (name.empty() || name.size() > kMaxFileNameLength) return;
  // Opening for bytes creates a missing file, so a missing file and an empty
  // one look the same here and both are deleted: neither is left behind.
  if (!files.OpenForBytes(name)) return;
  const std::uint32_t size = files.FileSize();
  files.CloseFile();
  if (size == 0) {
    files.DeleteFile(name);
    return;
  }
  sceneFileName = std::string(name);
  text.Clear();
  if (!files.OpenForReading(name)) return;
  // A file with more lines than the text holds loads its first 256 lines.
  for (int i = 0; i < kSceneLines && !files.AtEnd(); ++i) {
    text.SetLine(i, files.ReadLine());
  }
  files.CloseFile();
}

}  // namespace scene
