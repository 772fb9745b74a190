// PNG files are read through libpng and written by the program's own PNG
// writer. libpng reports errors by longjmp. Each setjmp below sits in a function whose
// own objects are created before it, so the jump skips only libpng's frames;
// the messages are kept in a plain buffer and turned into exceptions after.
#include "png_file.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "frontend/common/png_writer.h"
#include "host_files.h"

namespace bsvtool {
namespace {

// Large enough for any texture source a person would use, small enough that a
// corrupt header cannot ask for gigabytes.
constexpr png_uint_32 kMaxSide = 16384;
constexpr std::size_t kMaxPixels = std::size_t{64} << 20;

struct ErrorText {
  char text[256] = "";
};

void OnError(png_structp png, png_const_charp message) {
  auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "%s", message);
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Fills `picture` from the open file; returns false with `error` set.
bool ReadInto(std::FILE* file, Picture& picture, std::vector<png_bytep>& rows, ErrorText& error) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (static_cast<std::size_t>(width) * height > kMaxPixels) png_error(png, "picture too large");
  // Everything to 8-bit RGBA: palettes and low-bit grey expanded, 16 bits
  // scaled, grey spread to RGB, an opaque alpha added where there is none.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) {
    png_error(png, "unexpected pixel layout");
  }
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.channels = 4;
  picture.data.resize(static_cast<std::size_t>(width) * height * 4);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = picture.data.data() + std::size_t{y} * width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

Picture ReadPng(const std::filesystem::path& path) {
  const int fd = OpenInput(path);
  const File file(fdopen(fd, "rb"));
  if (!file) {
    close(fd);
    throw std::runtime_error("cannot open " + path.string());
  }
  unsigned char signature[8] = {};
  if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    throw std::runtime_error(path.string() + ": not a PNG file");
  }
  std::rewind(file.get());
  Picture picture;
  std::vector<png_bytep> rows;
  ErrorText error;
  if (!ReadInto(file.get(), picture, rows, error)) {
    throw std::runtime_error(path.string() + ": " +
                             (error.text[0] ? error.text : "cannot read PNG"));
  }
  return picture;
}

void WritePng(const std::filesystem::path& path, const Picture& rgb) {
  if (rgb.channels != 3 || rgb.width <= 0 || rgb.height <= 0 ||
      rgb.data.size() != static_cast<std::size_t>(rgb.width) * rgb.height * 3) {
    throw std::runtime_error("internal: not an RGB picture");
  }
  // The program's own PNG writer, so that every PNG of the project is made
  // one way: a name that cannot be written is refused before the picture is
  // encoded, and a picture that fails leaves the old file as it was.
  std::string error;
  const std::unique_ptr<frontend::PngFileWriter> writer =
      frontend::PngFileWriter::Create(path, error);
  if (!writer) throw NameError(error);
  if (!writer->Write(rgb.width, rgb.height, 8, frontend::PackedRgbRows(rgb.width, rgb.data),
                     error)) {
    throw std::runtime_error(error);
  }
}

}  // namespace bsvtool
