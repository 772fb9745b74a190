// The editor frame, drawn in layout order so that later elements cover the
// earlier ones: labels and frames, camera lines, scene panel, separators, text
// view, text cursor cell, buttons, highlight, mouse cursor.
#include "editor/editor_screen.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "editor/draw.h"
#include "editor/editor_regions.h"
#include "scene/float_text.h"

namespace editor {
namespace {

constexpr std::uint8_t kWhite = 15;
constexpr std::uint8_t kLightBlue = 9;
constexpr int kCameraLineX = 2;

std::string SignedText(std::string_view digits, bool negative) {
  std::string text = negative ? "" : " ";
  text += digits;
  return text;
}

// Label and value of a camera line.
std::string CameraLine(const scene::Camera& camera, Region line) {
  switch (line) {
    case Region::kXcam:
      return "Xcam:" + CameraValueText(camera.Xcam);
    case Region::kYcam:
      return "Ycam:" + CameraValueText(camera.Ycam);
    case Region::kZcam:
      return "Zcam:" + CameraValueText(camera.Zcam);
    case Region::kXang:
      return "Xang:" + CameraValueText(camera.Xang);
    case Region::kYang:
      return "Yang:" + CameraValueText(camera.Yang);
    default:
      return {};
  }
}

constexpr Region kCameraLines[] = {Region::kXcam, Region::kYcam, Region::kZcam, Region::kXang,
                                   Region::kYang};

// Draws the element of a region at its place (the highlight redraws one).
void DrawElement(EditorSession& state, Region r, std::uint8_t fg) {
  switch (r) {
    case Region::kXcam:
    case Region::kYcam:
    case Region::kZcam:
    case Region::kXang:
    case Region::kYang:
      DrawText(state.Canvas(), kCameraLineX, CameraLineY(r), CameraLine(state.camera, r), fg, 0);
      break;
    case Region::kLoad:
      DrawText(state.Canvas(), 162, 10, "Load", fg, 0);
      break;
    case Region::kSave:
      DrawText(state.Canvas(), 162, 18, "Save", fg, 0);
      break;
    case Region::kRender:
      DrawText(state.Canvas(), 0, 186, "Render", fg, 0);
      break;
    case Region::kPreview:
      DrawText(state.Canvas(), 160, 186, "Preview", fg, 0);
      break;
    case Region::kTextArea:
    case Region::kNone:
      break;
  }
}

void DrawTextCursorCell(EditorSession& state) {
  const EditorState& es = state.editorState;
  // Column 81 (after End on a full line) has no character and no cell.
  if (es.CursorLine < 0 || es.CursorLine >= scene::kSceneLines || es.CursorColumn < 1 ||
      es.CursorColumn > scene::kLineLength) {
    return;
  }
  const char c = state.sceneText.lines[static_cast<std::size_t>(es.CursorLine)]
                                      [static_cast<std::size_t>(es.CursorColumn - 1)];
  DrawText(state.Canvas(), 8 * (es.CursorColumn - es.LeftColumn),
           kTextTop + 8 * (es.CursorLine - es.TopLine), std::string_view(&c, 1), kWhite,
           kLightBlue);
}

}  // namespace

std::string CameraValueText(float value) {
  if (value == 0) value = 0.0f;  // a negative zero shows as 0
  // The editor only ever stores whole numbers, which print without a point;
  // any other value prints in the shortest form that reads back the same.
  return SignedText(scene::ShortestFloatText(value), std::signbit(value));
}

std::string CameraValueText(std::int16_t value) {
  char digits[8];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return SignedText(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)),
                    value < 0);
}

void DrawTextView(EditorSession& state) {
  const EditorState& es = state.editorState;
  for (int k = 0; k < kTextRows; ++k) {
    const int line = es.TopLine + k;
    if (line < 0 || line >= scene::kSceneLines) continue;  // no text beyond the 256 lines
    const std::string_view text = state.sceneText.Line(line);
    const int first = es.LeftColumn - 1;
    if (first < 0 || first >= scene::kLineLength) continue;
    DrawText(state.Canvas(), 0, kTextTop + 8 * k,
             text.substr(static_cast<std::size_t>(first), kTextColumns), kWhite, 0);
  }
}

void DrawEditorScreen(EditorSession& state, int mouseX, int mouseY) {
  DrawText(state.Canvas(), 0, 0, "Camera", kWhite, 0);
  DrawRect(state.Canvas(), 0, 8, 158, 51, kWhite);
  for (const Region line : kCameraLines) DrawElement(state, line, kWhite);
  DrawText(state.Canvas(), 160, 0, "Scene", kWhite, 0);
  DrawRect(state.Canvas(), 160, 8, 319, 51, kWhite);
  DrawElement(state, Region::kLoad, kWhite);
  DrawElement(state, Region::kSave, kWhite);
  DrawLine(state.Canvas(), 0, 53, 319, 53, kWhite);
  DrawLine(state.Canvas(), 0, 184, 319, 184, kWhite);
  DrawTextView(state);
  DrawTextCursorCell(state);
  DrawElement(state, Region::kRender, kWhite);
  DrawElement(state, Region::kPreview, kWhite);
  DrawElement(state, RegionAt(mouseX, mouseY), kLightBlue);
  DrawMouseCursor(state.Canvas(), mouseX, mouseY);
}

}  // namespace editor
