// The editor frame, drawn in layout order so that later elements cover the
// earlier ones: labels and frames, camera lines, scene panel, separators, text
// view, text cursor cell, buttons, highlight, mouse cursor.
#include "editor/editor_screen.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "editor/draw.h"
#include "editor/editor_regions.h"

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
    case Region::kXcam: return "Xcam:" + CameraValueText(camera.Xcam);
    case Region::kYcam: return "Ycam:" + CameraValueText(camera.Ycam);
    case Region::kZcam: return "Zcam:" + CameraValueText(camera.Zcam);
    case Region::kXang: return "Xang:" + CameraValueText(camera.Xang);
    case Region::kYang: return "Yang:" + CameraValueText(camera.Yang);
    default: return {};
  }
}

constexpr Region kCameraLines[] = {Region::kXcam, Region::kYcam, Region::kZcam, Region::kXang,
                                   Region::kYang};

// Draws the element of a region at its place (the highlight redraws one).
void DrawElement(shell::ProgramState& state, Region r, std::uint8_t fg) {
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
    case Region::kNone: break;
  }
}

void DrawTextCursorCell(shell::ProgramState& state) {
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

#if defined(__cpp_lib_to_chars)
std::string ShortestText(float value) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, static_cast<std::size_t>(result.ptr - digits));
}
#else
// A standard library without floating-point to_chars (the WebAssembly
// build's): the same text built by hand. The fewest significant digits that
// read back as the value, then written plainly or with an exponent, whichever
// is shorter (plainly on a tie).
std::string ShortestText(float value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
  char buffer[64];  // room for the largest float written plainly
  for (int precision = 0; precision < 9; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value) break;
  }
  // buffer is [-]d[.ddd]e±xx: its digits and its decimal exponent.
  const std::string_view text(buffer);
  const bool negative = text[0] == '-';
  const std::size_t e = text.find('e');
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(buffer + e + 1);
  const int n = static_cast<int>(digits.size());

  // A whole number written plainly shows all its digits, exact (as many as
  // the shortest digits padded with zeros would take).
  std::string plain = negative ? "-" : "";
  if (exponent >= n - 1) {
    std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
    plain = buffer;
  } else if (exponent >= 0) {
    const std::size_t point = static_cast<std::size_t>(exponent) + 1;
    plain += digits.substr(0, point) + "." + digits.substr(point);
  } else {
    plain += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  char exponentText[8];
  std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+',
                std::abs(exponent));
  std::string scientific = negative ? "-" : "";
  scientific += digits.substr(0, 1);
  if (n > 1) scientific += "." + digits.substr(1);
  scientific += exponentText;
  return plain.size() <= scientific.size() ? plain : scientific;
}
#endif

}  // namespace

std::string CameraValueText(float value) {
  if (value == 0) value = 0.0f;  // a negative zero shows as 0
  // The editor only ever stores whole numbers, which print without a point;
  // any other value prints in the shortest form that reads back the same.
  return SignedText(ShortestText(value), std::signbit(value));
}

std::string CameraValueText(std::int16_t value) {
  char digits[8];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return SignedText(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)),
                    value < 0);
}

void DrawTextView(shell::ProgramState& state) {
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

void DrawEditorScreen(shell::ProgramState& state, int mouseX, int mouseY) {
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
