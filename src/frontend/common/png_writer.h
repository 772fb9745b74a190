// Saving pictures as PNG files: 8-bit RGB, no interlace.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "platform/emulated_pc.h"

namespace frontend {

// A PNG written row by row from the top, so that a picture of any size needs
// only the row in hand.
class PngRowWriter {
 public:
  // Creates the file; nothing and the reason in `error` when it cannot.
  static std::unique_ptr<PngRowWriter> Create(const std::filesystem::path& path, int width,
                                              int height, std::string& error);
  ~PngRowWriter();
  PngRowWriter(const PngRowWriter&) = delete;
  PngRowWriter& operator=(const PngRowWriter&) = delete;

  // The next row, width * 3 bytes. False once writing has failed.
  bool WriteRow(std::span<const std::uint8_t> rgb);
  // After the last row: completes and closes the file. On failure returns
  // false and says why (the file may be left incomplete).
  bool Finish(std::string& error);

 private:
  PngRowWriter() = default;

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  void* png_ = nullptr;   // png_structp
  void* info_ = nullptr;  // png_infop
  std::size_t rowBytes_ = 0;
  bool failed_ = false;
};

// Writes width x height pixels of packed RGB (3 bytes each, row by row). On
// failure returns false and says why in `error` (the file may be left
// incomplete).
bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint8_t> rgb, std::string& error);

// The current screen of `pc`; text mode has no picture and fails.
bool SaveScreenshot(const platform::EmulatedPc& pc, const std::filesystem::path& path,
                    std::string& error);

}  // namespace frontend
