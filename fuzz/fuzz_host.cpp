// Fuzz events: one selector byte, then the bytes of the event.
#include "fuzz_host.h"

#include <array>
#include <cmath>

#include "editor/editor_state.h"
#include "fuzz_check.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"

namespace fuzz {
namespace {

constexpr std::array<std::uint8_t, 10> kScanCodes = {
    platform::scan::kHome,   platform::scan::kUp,    platform::scan::kPgUp, platform::scan::kLeft,
    platform::scan::kRight,  platform::scan::kEnd,   platform::scan::kDown, platform::scan::kPgDn,
    platform::scan::kInsert, platform::scan::kDelete};

// A point inside each mouse region of the editor screen, so that short inputs
// reach every action: Render, Preview, Load, Save and the five camera lines.
struct Point {
  int x, y;
};
constexpr std::array<Point, 9> kRegionPoints = {{{40, 190},
                                                 {200, 190},
                                                 {170, 12},
                                                 {170, 20},
                                                 {10, 12},
                                                 {10, 20},
                                                 {10, 28},
                                                 {10, 36},
                                                 {10, 44}}};

bool IsWhole(float v) { return std::isfinite(v) && v == std::nearbyint(v); }

}  // namespace

void CheckEditorState(const program::ProgramState& state) {
  const editor::EditorState& es = state.editorState;
  Check(es.TopLine >= 0 && es.TopLine <= 240, "editor: TopLine within 0..240");
  Check(es.LeftColumn >= 1 && es.LeftColumn <= 42, "editor: LeftColumn within 1..42");
  Check(es.CursorLine >= 0 && es.CursorLine <= 255, "editor: CursorLine within 0..255");
  Check(es.CursorColumn >= 1 && es.CursorColumn <= 81, "editor: CursorColumn within 1..81");
  Check(es.InsertMode == 0 || es.InsertMode == 1, "editor: InsertMode 0 or 1");
  Check(state.screenBuffer.size() == static_cast<std::size_t>(editor::kScreenBufferBytes),
        "editor: the ScreenBuffer keeps its size");
  Check(state.previewSaveBuffer.size() == static_cast<std::size_t>(editor::kPreviewSaveBufferBytes),
        "editor: the preview save buffer keeps its size");
  // The camera fields give whole 16-bit numbers.
  for (const float v : {state.camera.Xcam, state.camera.Ycam, state.camera.Zcam}) {
    Check(IsWhole(v) && v >= -32768 && v <= 32767, "editor: camera position whole 16-bit values");
  }
}

void FuzzHost::Pump() {
  // Only the renderers (and the second half of an extended key) poll without
  // idling; a waiting key stops the pass or the preview at once.
  if (pc_.KeyQueueEmpty()) pc_.PushKey(' ');
}

void FuzzHost::Idle() {
  CheckEditorState(state_);
  if (events_.Empty()) throw platform::ProgramEnd{0};
  NextEvent();
  ++eventsTaken_;
}

void FuzzHost::NextEvent() {
  const std::uint8_t selector = events_.Byte();
  switch (selector % 8) {
    case 0:
    case 1:
    case 2:
      pc_.PushKey(events_.Byte());
      break;  // any code, 0 and the control codes too
    case 3:
      pc_.PushExtendedKey(kScanCodes[events_.Byte() % kScanCodes.size()]);
      break;
    case 4: {  // a few keys at once, as typed faster than the editor reads them
      const int count = events_.Byte() % 16;
      for (int i = 0; i < count; ++i) pc_.PushKey(events_.Byte());
      break;
    }
    case 5: {  // a click anywhere
      const int x = events_.Word() % 320;
      const int y = events_.Byte() % 200;
      pc_.SetMouseScreenPosition(x, y);
      pc_.Click();
      break;
    }
    case 6: {  // a click on a button or a camera line
      const Point p = kRegionPoints[events_.Byte() % kRegionPoints.size()];
      pc_.SetMouseScreenPosition(p.x, p.y);
      pc_.Click();
      break;
    }
    case 7: {  // the buttons held or let go, the mouse moved
      const std::uint8_t buttons = events_.Byte();
      const int x = events_.Word() % 320;
      const int y = events_.Byte() % 200;
      pc_.SetMouseScreenPosition(x, y);
      pc_.SetMouseButtons((buttons & 1) != 0, (buttons & 2) != 0);
      break;
    }
  }
}

}  // namespace fuzz
