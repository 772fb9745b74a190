// The editor's state: the off-screen ScreenBuffer, the block image that holds
// the screen under the preview window, the EditorState, the Canvas the
// drawing operations work on, and EditorSession, all that the editor loop
// takes.
#pragma once

#include <cstdint>
#include <vector>

#include "display/display_state.h"
#include "platform/machine.h"
#include "scene/scene.h"
#include "tables/tables.h"

namespace editor {

// A block image: width in bits (pixels * 8) and height as two little-endian
// 16-bit words, then the pixels row by row, one colour index per byte.
using BlockImage = std::vector<std::uint8_t>;

constexpr int kBlockHeaderBytes = 4;
constexpr int kScreenBufferBytes = kBlockHeaderBytes + 320 * 200;
// 16-bit words 0..8264: room for the header and 162 x 102 pixels.
constexpr int kPreviewSaveBufferBytes = 8265 * 2;

struct EditorState {
  std::int16_t TopLine = 0;
  std::int16_t LeftColumn = 1;
  std::int16_t CursorLine = 0;
  std::int16_t CursorColumn = 1;
  std::int16_t InsertMode = 0;
};

// What the drawing operations touch: the off-screen frame, the glyphs for
// text, the mouse cursor picture, and the machine whose screen shows it all.
struct Canvas {
  platform::Machine& machine;
  const tables::LookupTables& tables;
  BlockImage& screenBuffer;
  const scene::CursorImage& cursorImage;
};

// What the editor works on: the display's state (it previews and renders),
// and the frame it draws off-screen, the screen saved under the preview, the
// text cursor and view, and the mouse cursor picture.
struct EditorSession : display::DisplayState {
  using DisplayState::DisplayState;

  editor::Canvas Canvas() { return {machine, tables, screenBuffer, cursorImage}; }

  scene::CursorImage cursorImage{};
  BlockImage screenBuffer;
  BlockImage previewSaveBuffer;
  EditorState editorState;
};

}  // namespace editor
