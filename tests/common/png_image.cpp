// PNG input through libpng's simplified API, which converts any PNG to RGB,
// and 16-bit samples read as they stand.
#include "common/png_image.h"

#include <png.h>

#include <csetjmp>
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

namespace {

// The whole of a 16-bit RGB file into `image` and `row` (made before the
// jump point, so that a libpng error skips no destructor), or false.
bool Read16(std::FILE* file, png_structp png, png_infop info, Png16Image& image,
            std::vector<std::uint8_t>& row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  if (png_get_bit_depth(png, info) != 16 || png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    return false;
  }
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  const std::size_t rowSamples = static_cast<std::size_t>(image.width) * 3;
  image.rgb.resize(rowSamples * static_cast<std::size_t>(image.height));
  row.resize(rowSamples * 2);
  for (int y = 0; y < image.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (std::size_t i = 0; i < rowSamples; ++i) {
      image.rgb[static_cast<std::size_t>(y) * rowSamples + i] =
          static_cast<std::uint16_t>(row[2 * i] << 8 | row[2 * i + 1]);
    }
  }
  return true;
}

}  // namespace

std::optional<Png16Image> ReadPng16(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  Png16Image image;
  std::vector<std::uint8_t> row;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool good = info && Read16(file, png, info, image, row);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  std::fclose(file);
  if (!good) return std::nullopt;
  return image;
}

}  // namespace test_support
