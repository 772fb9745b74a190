// Reading a PNG file back in tests, as 8-bit RGB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace test_support {

struct PngImage {
  int width = 0;
  int height = 0;
  int bitDepth = 0;               // as stored in the file
  int colorType = 0;              // as stored: 2 is RGB
  std::vector<std::uint8_t> rgb;  // width * height * 3, converted to 8-bit RGB

  // The pixel at (x, y): red, green, blue.
  const std::uint8_t* At(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
  }
};

// Nothing when the file is missing or not a PNG.
std::optional<PngImage> ReadPng(const std::filesystem::path& path);

// The samples of a 16-bit RGB PNG as stored, red, green, blue a pixel;
// nothing for any other file.
struct Png16Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint16_t> rgb;  // width * height * 3
};
std::optional<Png16Image> ReadPng16(const std::filesystem::path& path);

}  // namespace test_support
