// LoadScene: the file test, then the lines into SceneText.
#include "scene/scene_load.h"

#include "shell/program_state.h"

namespace scene {

void LoadScene(shell::ProgramState& state, std::string_view name) {
  if (name.empty() || name.size() > kMaxFileNameLength) return;
  platform::DosFiles& files = state.machine.files;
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
  state.sceneFileName = std::string(name);
  state.sceneText.Clear();
  // A file with more lines than the text holds loads its first 256 lines.
  for (int i = 0; i < kSceneLines && !files.AtEnd(); ++i) {
    state.sceneText.SetLine(i, files.ReadLine());
  }
  files.CloseFile();
}

}  // namespace scene
