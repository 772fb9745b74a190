// Fuzz target: the editor driven by arbitrary input. The input is a scene
// text (a 16-bit length, then that many bytes, a line feed ending each line)
// and then key and mouse events (fuzz_host.h). Files live in memory: what the
// input loads and saves never reaches the host. Checks, at every wait for
// input and at the end, that the editor state stays within the ranges its keys
// keep; reads and writes of the text and the buffers outside their bounds are
// caught by the bounds-checked build.
#include "editor/editor_loop.h"
#include "fuzz_check.h"
#include "fuzz_host.h"
#include "fuzz_input.h"
#include "fuzz_machine.h"
#include "fuzz_targets.h"
#include "memory_dos_files.h"
#include "platform/program_end.h"
#include "scene_text_bytes.h"

namespace fuzz {

// The text keeps its shape by its type: whatever the keys do, it is 256 lines
// of 80 characters, and the bounds-checked build traps any index past them.
static_assert(sizeof(scene::SceneText::lines) ==
              std::size_t{scene::kSceneLines} * scene::kLineLength);

int FuzzEditor(const std::uint8_t* data, std::size_t size) {
  ByteReader input(data, size);
  const std::size_t textLength = input.Word();
  const std::string_view text = AsText(input.Take(textLength));

  MemoryDosFiles files(ShippedTextureFile());
  // A scene file the input can load by typing its name, and an empty one,
  // which a load deletes.
  files.Put("a.scn",
            "sphere\r\nposition 0 0 10\r\nradius 3\r\ntexture wood\r\nend\r\n"
            "light\r\nposition 0 10 0\r\ncolor 31 63 31\r\nend\r\n");
  files.Put("e.scn", "");
  FuzzMachine machine(files);
  program::ProgramState& state = machine.state;
  state.sceneText = SceneTextFromBytes(text);
  FuzzHost host(machine.pc, state, input);
  machine.pc.SetHost(&host);

  try {
    editor::RunEditor(state);
  } catch (const platform::ProgramEnd& end) {
    // The end of the input ends the program; nothing else may.
    Check(end.status == 0, "editor: the program ends only when the input runs out");
  }
  machine.pc.SetHost(nullptr);
  CheckEditorState(state);
  return 0;
}

}  // namespace fuzz

#ifdef RETRORAY_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::FuzzEditor(data, size);
}
#endif
