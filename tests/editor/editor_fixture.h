// The screen fixture with the editor's off-screen frame and the buffer under
// the preview window made as start-up makes them.
#pragma once

#include <cstdint>
#include <string>

#include "common/screen_fixture.h"
#include "editor/draw.h"

namespace editor_test {

class EditorFixture : public test_support::ScreenFixture {
 protected:
  EditorFixture() {
    editor::ClearScreenBuffer(state_.Canvas());
    state_.previewSaveBuffer.assign(editor::kPreviewSaveBufferBytes, 0);
  }

  std::uint8_t BufferPixel(int x, int y) {
    return editor::ScreenBufferPixel(state_.screenBuffer, x, y);
  }
  void FillBuffer(std::uint8_t colour) {
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) editor::ScreenBufferPixel(state_.screenBuffer, x, y) = colour;
  }
  // The character the font draws at cell (x, y) of the buffer (or of the
  // visible screen) in colour fg, or -1 when the cell matches no character.
  int CharacterAt(int x, int y, std::uint8_t fg, bool onScreen = false) {
    return CharacterIn([&](int px, int py) { return Pixel(px, py, onScreen); }, x, y, fg);
  }
  std::string TextAt(int x, int y, int count, std::uint8_t fg, bool onScreen = false) {
    return TextIn([&](int px, int py) { return Pixel(px, py, onScreen); }, x, y, count, fg);
  }

 private:
  std::uint8_t Pixel(int x, int y, bool onScreen) {
    return onScreen ? ScreenPixel(x, y) : BufferPixel(x, y);
  }
};

}  // namespace editor_test
