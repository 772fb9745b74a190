// Saving a screen as a PNG file: 8-bit RGB, no interlace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/emulated_pc.h"

namespace frontend {

// Writes width x height pixels of packed RGB (3 bytes each, row by row). On
// failure returns false and says why in `error` (the file may be left
// incomplete).
bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint8_t> rgb, std::string& error);

// The current screen of `pc`; text mode has no picture and fails.
bool SaveScreenshot(const platform::EmulatedPc& pc, const std::filesystem::path& path,
                    std::string& error);

}  // namespace frontend
