// Fuzz target: arbitrary bytes as a scene file on the host, loaded by a name
// in another case, then saved under the current name and loaded back. Checks
// that an empty file changes nothing and is deleted, that any other file gives
// its first 256 lines (ended by CR LF, LF or CR) cut or padded to 80
// characters with blank lines after, and that saving and loading again gives
// the same text from a file of exactly 256 CR LF lines.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "fuzz_machine.h"
#include "fuzz_targets.h"
#include "platform/host_dos_files.h"
#include "scene/scene_load.h"
#include "scene/scene_save.h"
#include "scratch_dir.h"

namespace fuzz {
namespace {

// The text as the file's lines make it, from an all-blank text.
scene::SceneText ExpectedText(std::string_view bytes) {
  scene::SceneText text;
  for (int i = 0; i < scene::kSceneLines && !bytes.empty(); ++i) {
    const std::size_t end = bytes.find_first_of("\r\n");
    text.SetLine(i, bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
    bytes.remove_prefix(end + (crlf ? 2 : 1));
  }
  return text;
}

scene::SceneText EarlierText() {
  scene::SceneText text;
  for (int i = 0; i < scene::kSceneLines; ++i)
    text.SetLine(i, "text before the load " + std::to_string(i));
  return text;
}

std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::size_t CountOf(std::string_view text, std::string_view piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string_view::npos;
       at = text.find(piece, at + piece.size())) {
    ++n;
  }
  return n;
}

}  // namespace

int FuzzSceneFile(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& dir = ScratchDir("scene");
  const std::filesystem::path path = dir / "scene.scn";
  const std::string_view bytes = AsText({data, size});
  WriteHostFile(path, bytes);
  platform::HostDosFiles files(dir, dir);
  FuzzMachine machine(files);
  program::ProgramState& state = machine.state;
  const scene::SceneText before = EarlierText();
  state.sceneText = before;
  state.sceneFileName = "OLD.SCN";

  scene::LoadScene(state.machine.files, state.sceneText, state.sceneFileName, "SCENE.SCN");
  if (size == 0) {
    Check(state.sceneText.lines == before.lines, "empty file: the text unchanged");
    Check(state.sceneFileName == "OLD.SCN", "empty file: the file name unchanged");
    Check(!std::filesystem::exists(path), "empty file: deleted");
    return 0;
  }
  Check(state.sceneFileName == "SCENE.SCN", "load: the file name taken");
  Check(state.sceneText.lines == ExpectedText(bytes).lines, "load: the file's lines");

  // Saved under the current name, which finds the file in its own case.
  const scene::SceneText loaded = state.sceneText;
  scene::SaveScene(state.machine, state.tables, state.sceneText, state.sceneFileName, "");
  const std::string saved = ReadHostFile(path);
  Check(CountOf(saved, "\r\n") == scene::kSceneLines && saved.ends_with("\r\n"),
        "save: 256 lines ended by CR LF");
  state.sceneText = before;
  scene::LoadScene(state.machine.files, state.sceneText, state.sceneFileName, "scene.scn");
  Check(state.sceneText.lines == loaded.lines, "save and load again: the same text");
  return 0;
}

}  // namespace fuzz

#ifdef RETRORAY_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::FuzzSceneFile(data, size);
}
#endif
