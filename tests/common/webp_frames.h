// Reading an animated WebP back in tests with libwebp's own decoder: every
// frame as the viewer shows it, as 8-bit RGB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace test_support {

struct WebpAnimation {
  int width = 0;
  int height = 0;
  std::vector<std::vector<std::uint8_t>> frames;  // width * height * 3 each
  std::vector<int> endTimes;  // when each frame ends, in milliseconds from the start
};

// Nothing when the file is missing or not an animated WebP.
std::optional<WebpAnimation> ReadWebpAnimation(const std::filesystem::path& path);

}  // namespace test_support
