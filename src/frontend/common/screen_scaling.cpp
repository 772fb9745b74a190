// The scaling of the screen into a window or a page (screen_scaling.h).
#include "frontend/common/screen_scaling.h"

#include <algorithm>
#include <cstdint>

namespace frontend {

ScreenScaling ScaleScreen(int roomWidth, int roomHeight, int width, int height, bool wholeOnly) {
  if (width <= 0 || height <= 0) {
    width = 320;
    height = 200;
  }
  const std::int64_t roomW = std::max(1, roomWidth);
  const std::int64_t roomH = std::max(1, roomHeight);
  const std::int64_t w = width, h = height;
  // Shown at 4:3, a pixel is 3w / 4h as tall as it is wide.
  const std::int64_t tallNum = 3 * w, tallDen = 4 * h;
  ScreenScaling s;
  if (wholeOnly) {
    // The largest whole width factor whose rounded height factor fits too.
    std::int64_t sx =
        std::max<std::int64_t>(1, std::min(roomW / w, roomH * tallDen / (h * tallNum)));
    std::int64_t sy = std::max<std::int64_t>(1, (2 * sx * tallNum + tallDen) / (2 * tallDen));
    while (sy > 1 && h * sy > roomH) --sy;
    s.preX = static_cast<int>(sx);
    s.preY = static_cast<int>(sy);
    s.shownWidth = static_cast<int>(w * sx);
    s.shownHeight = static_cast<int>(h * sy);
    return s;
  }
  // The largest exact scale: sx whole and sx * 3w / 4h whole too.
  for (std::int64_t sx = roomW / w; sx >= 1; --sx) {
    if (sx * tallNum % tallDen != 0) continue;
    const std::int64_t sy = sx * tallNum / tallDen;
    if (h * sy > roomH) continue;
    s.preX = static_cast<int>(sx);
    s.preY = static_cast<int>(sy);
    s.shownWidth = static_cast<int>(w * sx);
    s.shownHeight = static_cast<int>(h * sy);
    return s;
  }
  // Sharp: the largest 4:3 rectangle, and the whole-number enlargement at or
  // below it (at least 1, so a room smaller than the screen shrinks it).
  const std::int64_t fitW = std::max<std::int64_t>(1, std::min(roomW, roomH * 4 / 3));
  const std::int64_t fitH = std::max<std::int64_t>(1, std::min(roomH, fitW * 3 / 4));
  s.shownWidth = static_cast<int>(fitW);
  s.shownHeight = static_cast<int>(fitH);
  s.preX = static_cast<int>(std::max<std::int64_t>(1, fitW / w));
  s.preY = static_cast<int>(std::max<std::int64_t>(1, fitH / h));
  return s;
}

}  // namespace frontend
