// The mouse regions of the editor screen: the rectangles that the hover
// highlight shows and that a left click acts on. They do not overlap.
#pragma once

#include <cstdint>

namespace editor {

enum class Region {
  kNone,
  kXcam,
  kYcam,
  kZcam,
  kXang,
  kYang,
  kRender,
  kLoad,
  kSave,
  kPreview,
  kTextArea
};

// The text view's first row and the rows a click maps to (one below the 16
// shown rows included).
constexpr int kTextTop = 55;
constexpr int kTextAreaBottom = 183;
constexpr int kTextRows = 16;
constexpr int kTextColumns = 40;

constexpr Region RegionAt(int x, int y) {
  const bool left = x >= 0 && x <= 159;
  const bool right = x >= 160 && x <= 319;
  if (!left && !right) return Region::kNone;
  if (y >= kTextTop && y <= kTextAreaBottom) return Region::kTextArea;
  if (y >= 186 && y <= 193) return left ? Region::kRender : Region::kPreview;
  if (right) {
    if (y >= 10 && y <= 17) return Region::kLoad;
    if (y >= 18 && y <= 25) return Region::kSave;
    return Region::kNone;
  }
  if (y >= 10 && y <= 49) {
    constexpr Region kLines[] = {Region::kXcam, Region::kYcam, Region::kZcam, Region::kXang,
                                 Region::kYang};
    return kLines[(y - 10) / 8];
  }
  return Region::kNone;
}

// The y of a camera line (its text and its number field), for the five lines.
constexpr int CameraLineY(Region r) {
  switch (r) {
    case Region::kXcam:
      return 10;
    case Region::kYcam:
      return 18;
    case Region::kZcam:
      return 26;
    case Region::kXang:
      return 34;
    case Region::kYang:
      return 42;
    default:
      return -1;
  }
}

}  // namespace editor
