// PNG files: any PNG in as 8-bit RGBA, 8-bit RGB out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace bsvtool {

struct Picture {
  int width = 0;
  int height = 0;
  int channels = 0;                // 3 (RGB) or 4 (RGBA)
  std::vector<std::uint8_t> data;  // row by row, `channels` bytes a pixel
};

// Any PNG (grey, palette, 16-bit, interlaced, with or without alpha) as RGBA;
// throws std::runtime_error with libpng's message for a file it cannot read.
Picture ReadPng(const std::filesystem::path& path);

// Writes an RGB picture, as the program writes its pictures ("-" is
// standard output); throws NameError for a name that cannot be written,
// std::runtime_error when the writing fails.
void WritePng(const std::filesystem::path& path, const Picture& rgb);

}  // namespace bsvtool
