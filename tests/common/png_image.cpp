// PNG input through libpng's simplified API, which converts any PNG to RGB.
#include "common/png_image.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace test_support {

std::optional<PngImage> ReadPng(const std::filesystem::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  PngImage result;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  image.format = PNG_FORMAT_RGB;
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  // The stored format, for tests that check what was written.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::uint8_t header[26] = {};
  const bool complete = std::fread(header, 1, sizeof header, file) == sizeof header;
  std::fclose(file);
  if (!complete) return std::nullopt;
  result.bitDepth = header[24];
  result.colorType = header[25];
  return result;
}

}  // namespace test_support
