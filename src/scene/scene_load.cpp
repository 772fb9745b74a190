// LoadScene: the file test, then the lines into SceneText.
#include "scene/scene_load.h"

namespace scene {

void LoadScene(platform::DosFiles& files, SceneText& text, std::string& sceneFileName,
               std::string_view name) {
  if (name.empty() || name.size() > kMaxFileNameLength) return;
  // A missing file, or a name that is no ordinary file, does not open: nothing
  // happens and nothing is left behind. An empty file is deleted.
  if (!files.OpenForBytes(name)) return;
  const std::uint32_t size = files.FileSize();
  files.CloseFile();
  if (size == 0) {
    files.DeleteFile(name);
    return;
  }
  // Opened before anything changes: a file with content that cannot be read
  // (no read permission) leaves the text and the name as they were.
  if (!files.OpenForReading(name)) return;
  sceneFileName = std::string(name);
  text.Clear();
  // A file with more lines than the text holds loads its first 256 lines.
  for (int i = 0; i < kSceneLines && !files.AtEnd(); ++i) {
    text.SetLine(i, files.ReadLine());
  }
  files.CloseFile();
}

}  // namespace scene
