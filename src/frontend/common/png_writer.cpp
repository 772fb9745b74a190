// PNG output through libpng. libpng reports errors by longjmp, so every
// function that calls it holds nothing that needs a destructor across those
// calls.
#include "frontend/common/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace frontend {
namespace {

// The header; false when libpng failed.
bool StartPng(png_structp png, png_infop info, std::FILE* file, png_uint_32 width,
              png_uint_32 height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  return true;
}

bool PngRow(png_structp png, const std::uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_row(png, row);
  return true;
}

bool EndPng(png_structp png) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::unique_ptr<PngRowWriter> PngRowWriter::Create(const std::filesystem::path& path, int width,
                                                   int height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "no picture to save";
    return nullptr;
  }
  std::unique_ptr<PngRowWriter> writer(new PngRowWriter);
  writer->path_ = path;
  writer->rowBytes_ = static_cast<std::size_t>(width) * 3;
  writer->file_ = std::fopen(path.c_str(), "wb");
  if (!writer->file_) {
    error = path.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  writer->png_ = png;
  writer->info_ = info;
  if (!png || !info) {
    error = path.string() + ": out of memory";
    return nullptr;
  }
  if (!StartPng(png, info, writer->file_, static_cast<png_uint_32>(width),
                static_cast<png_uint_32>(height))) {
    error = path.string() + ": cannot write the file";
    return nullptr;
  }
  return writer;
}

PngRowWriter::~PngRowWriter() {
  if (png_) {
    auto png = static_cast<png_structp>(png_);
    auto info = static_cast<png_infop>(info_);
    png_destroy_write_struct(&png, info ? &info : nullptr);
  }
  if (file_) std::fclose(file_);
}

bool PngRowWriter::WriteRow(std::span<const std::uint8_t> rgb) {
  if (failed_ || rgb.size() != rowBytes_) return false;
  failed_ = !PngRow(static_cast<png_structp>(png_), rgb.data());
  return !failed_;
}

bool PngRowWriter::Finish(std::string& error) {
  if (!failed_) failed_ = !EndPng(static_cast<png_structp>(png_));
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (failed_ || !closed) {
    error = path_.string() + ": cannot write the file";
    return false;
  }
  return true;
}

bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint8_t> rgb, std::string& error) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    error = "no picture to save";
    return false;
  }
  const std::unique_ptr<PngRowWriter> writer = PngRowWriter::Create(path, width, height, error);
  if (!writer) return false;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    writer->WriteRow(rgb.subspan(static_cast<std::size_t>(y) * rowBytes, rowBytes));
  }
  return writer->Finish(error);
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
