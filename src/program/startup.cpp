// Start-up, the two run modes and the normal end, in the order the program has
// always followed: buffers and camera, the VGA mode and its grey ramp, the
// tables, the mouse, the fixed images, the scene named on the command line,
// then the batch render or the editor, and text mode at the end.
#include "program/startup.h"

#include "console/console.h"
#include "display/palette.h"
#include "display/render.h"
#include "editor/draw.h"
#include "editor/editor_loop.h"
#include "editor/mouse.h"
#include "platform/program_end.h"
#include "scene/image_file.h"
#include "scene/scene_load.h"

namespace program {
namespace {

void StartAndRun(program::ProgramState& state) {
  platform::Machine& m = state.machine;

  // 1. The off-screen editor frame and the buffer under the preview window.
  editor::ClearScreenBuffer(state.Canvas());
  state.previewSaveBuffer.assign(editor::kPreviewSaveBufferBytes, 0);
  // 2. The camera at the origin, looking along +z, unless the host gave another.
  state.camera = state.startCamera;
  // 3. The screen size of the VGA mode.
  state.screen.ScreenWidth = 320;
  state.screen.ScreenHeight = 200;
  state.screen.ScreenMaxX = static_cast<std::int16_t>(state.screen.ScreenWidth - 1);
  state.screen.ScreenMaxY = static_cast<std::int16_t>(state.screen.ScreenHeight - 1);
  // 4, 5. The VGA mode, then the grey ramp over the top 64 colours.
  console::SetGraphicsMode(m);
  display::SetPaletteRamp(m, 192, 0, 0, 0, 255, 63, 63, 63);
  // 6. The glyphs are captured from the visible screen, so after the mode set.
  tables::BuildGlyphTable(state.tables, m);
  tables::BuildAngleTables(state.tables);
  // 7. The mouse; this also clears the screen of the captured glyphs.
  // Whether a driver answered is not acted on: with none, the status reads
  // report no button, and the editor stays usable from the keyboard.
  state.mousePresent = editor::MouseInit(m);
  // 8. The fixed images; a missing one ends the program here.
  scene::LoadImageFile(m.files, "rtmouse.bsv", scene::ImageBytes(state.cursorImage));
  scene::LoadImageFile(m.files, "raybump.bsv", scene::ImageBytes(state.bumpMap));
  // 9, 10. The scene named on the command line, in both modes; then the mode.
  const CommandLine line = ReadCommandTail(state.commandTail);
  scene::LoadScene(state.machine.files, state.sceneText, state.sceneFileName, line.sceneFileName);
  // 11, 12.
  if (line.batch) {
    display::RenderScene(state);  // ends the program when there is no VESA mode
  } else {
    editor::RunEditor(state);
  }
  // 13.
  console::SetTextMode(m);
  console::EndProgram(m);
}

}  // namespace

int RunProgram(program::ProgramState& state) {
  try {
    StartAndRun(state);
  } catch (const platform::ProgramEnd& end) {
    return end.status;
  }
  return 0;
}

}  // namespace program
