// The editor loop and the actions of its mouse regions: the camera fields, the
// file dialogue, the preview and the full render. The loop has no delay of its
// own; each key read is the idle poll, which lets the front end present the
// frame and pace the loop.
#include "editor/editor_loop.h"

#include <algorithm>
#include <string>

#include "display/preview.h"
#include "display/render.h"
#include "editor/draw.h"
#include "editor/editor_regions.h"
#include "editor/editor_screen.h"
#include "editor/input_fields.h"
#include "editor/text_keys.h"
#include "scene/scene_load.h"
#include "scene/scene_save.h"

namespace editor {
namespace {

constexpr std::uint8_t kWhite = 15;
constexpr int kCameraFieldX = 50;

// The preview window and the frame around it; the screen under both is saved
// first and put back once a key closes the preview.
void Preview(EditorSession& state) {
  display::BuildSceneFromText(state);
  SaveScreenBlock(state.Canvas(), 79, 49, 240, 150, state.previewSaveBuffer);
  OutlineScreenRect(state.Canvas(), 79, 49, 240, 150, kWhite);
  FillScreenRect(state.Canvas(), 80, 50, 239, 149, 0);
  display::RenderPreview(state, 80, 50, 239, 149);
  console::WaitForWholeKey(state.machine);
  RestoreScreenBlock(state.Canvas(), 79, 49, state.previewSaveBuffer);
}

void FileDialogue(EditorSession& state, Region button) {
  DrawText(state.Canvas(), 162, 26, "Filename:", kWhite, 0);
  const std::string name = EditTextField(state.Canvas(), 162, 34, "", kWhite, 0);
  if (button == Region::kLoad) {
    scene::LoadScene(state.machine.files, state.sceneText, state.sceneFileName, name);
  } else {
    scene::SaveScene(state.machine, state.tables, state.sceneText, state.sceneFileName, name);
  }
  state.editorState.LeftColumn = 1;
  state.editorState.TopLine = 0;
}

void EditCameraValue(EditorSession& state, Region line) {
  const std::int16_t value =
      EditNumberField(state.Canvas(), kCameraFieldX, CameraLineY(line), "", kWhite);
  scene::Camera& camera = state.camera;
  switch (line) {
    case Region::kXcam:
      camera.Xcam = static_cast<float>(value);
      break;
    case Region::kYcam:
      camera.Ycam = static_cast<float>(value);
      break;
    case Region::kZcam:
      camera.Zcam = static_cast<float>(value);
      break;
    // Angles are stored as typed; the renderers use them modulo 256.
    case Region::kXang:
      camera.Xang = value;
      break;
    case Region::kYang:
      camera.Yang = value;
      break;
    default:
      break;
  }
}

void PlaceTextCursor(EditorSession& state, int x, int y) {
  EditorState& es = state.editorState;
  // y = 183 addresses the row below the 16 shown; with the view at its lowest
  // (TopLine 240) that would be line 256, so the cursor stops at line 255.
  const int line = es.TopLine + (y - kTextTop) / 8;
  es.CursorLine = static_cast<std::int16_t>(std::min(line, scene::kSceneLines - 1));
  es.CursorColumn = static_cast<std::int16_t>(es.LeftColumn + x / 8);
}

}  // namespace

void ActOnMouse(EditorSession& state, const MouseState& mouse) {
  const Region region = RegionAt(mouse.x, mouse.y);
  switch (region) {
    case Region::kRender:
      display::RenderScene(state);
      break;
    case Region::kPreview:
      Preview(state);
      break;
    case Region::kLoad:
    case Region::kSave:
      FileDialogue(state, region);
      break;
    case Region::kXcam:
    case Region::kYcam:
    case Region::kZcam:
    case Region::kXang:
    case Region::kYang:
      EditCameraValue(state, region);
      break;
    case Region::kTextArea:
      PlaceTextCursor(state, mouse.x, mouse.y);
      break;
    case Region::kNone:
      break;
  }
}

void RunEditor(EditorSession& state) {
  EditorState& es = state.editorState;
  es.TopLine = 0;
  es.LeftColumn = 1;
  es.CursorLine = 0;
  es.CursorColumn = 1;
  for (;;) {
    const MouseState mouse = MouseStatus(state.machine);
    ClearScreenBuffer(state.Canvas());
    DrawEditorScreen(state, mouse.x, mouse.y);
    ShowScreenBuffer(state.Canvas());
    // The button acts as a level: every cycle it is down acts again.
    if (mouse.left != 0) ActOnMouse(state, mouse);
    if (const auto key = console::ReadEditorCycleKey(state.machine)) {
      if (ApplyEditorKey(state.sceneText, state.editorState, *key)) return;
    }
  }
}

}  // namespace editor
