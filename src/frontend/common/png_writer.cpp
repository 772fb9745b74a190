// PNG output through libpng. libpng reports errors by longjmp, so the function
// that calls it holds nothing that needs a destructor across those calls.
#include "frontend/common/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace frontend {
namespace {

// The libpng part; returns nullptr on success, else a static message.
const char* WriteRows(std::FILE* file, png_uint_32 width, png_uint_32 height,
                      const std::uint8_t* rgb) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return "out of memory";
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "cannot write the file";
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) {
    png_write_row(png, rgb + static_cast<std::size_t>(y) * width * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return nullptr;
}

}  // namespace

bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint8_t> rgb, std::string& error) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    error = "no picture to save";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = path.string() + ": " + std::strerror(errno);
    return false;
  }
  const char* failure = WriteRows(file, static_cast<png_uint_32>(width),
                                  static_cast<png_uint_32>(height), rgb.data());
  const bool closed = std::fclose(file) == 0;
  if (failure || !closed) {
    error = path.string() + ": " + (failure ? failure : "cannot write the file");
    return false;
  }
  return true;
}

bool SaveScreenshot(const platform::EmulatedPc& pc, const std::filesystem::path& path,
                    std::string& error) {
  const platform::ScreenImage image = pc.CaptureScreen();
  if (image.rgb.empty()) {
    error = "the screen is in text mode: no picture to save";
    return false;
  }
  return WritePng(path, image.width, image.height, image.rgb, error);
}

}  // namespace frontend
