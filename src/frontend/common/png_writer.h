// Saving pictures as PNG files: RGB at 8 bits a channel (16 for deep
// exports), no interlace. One encoder makes
// the bytes of every picture, held whole (a screenshot) or computed as it is
// written (an export), and hands them to a sink; the files are written
// through the one writer of host files (platform/host_file_replacement.h),
// so a picture that cannot be finished leaves the old file as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/emulated_pc.h"
#include "platform/host_file_replacement.h"

namespace frontend {

// Where encoded bytes go, in order, on the thread that encodes; false once
// they cannot be taken.
using ByteSink = std::function<bool(std::span<const std::uint8_t> bytes)>;
// Gives `count` rows from row `first` on, 3 bytes a pixel (6 at 16 bits a
// channel, high byte first), into `out`; called on several threads at once
// for different rows, each row once.
using RowSource = std::function<void(int first, int count, std::uint8_t* out)>;
// How the rows are handed out to the threads: one at a time where fetching
// a row is the real work (an export traces it) and rows differ in cost, or a
// band at a time where the rows are there to be copied (a screenshot).
// Either makes the same bytes.
enum class RowHandout { kByRow, kByBand };

// The picture whose rows `rows` gives, encoded into `sink`: the rows are
// fetched and compressed in bands on the host's helper threads and this one,
// and the bands handed to the sink in order as they are done, so that a
// picture of any size needs only the bands in flight. The bytes depend on
// the picture alone, not on the threads. `bitDepth` is 8 or 16 bits a
// channel. `progress`, when given, hears on this thread how many rows have
// gone to the sink so far. On failure returns false and says why.
bool EncodePng(int width, int height, int bitDepth, const RowSource& rows, const ByteSink& sink,
               std::string& error, const std::function<void(int rows)>& progress = nullptr,
               RowHandout handout = RowHandout::kByRow);

// A PNG file: the new file is made at Create, so that a name that cannot be
// written is refused before any picture is computed, and takes the name when
// Write has put the whole picture in it. A writer dropped unwritten, or one
// that fails, leaves the old file as it was. "-" is standard output.
class PngFileWriter {
 public:
  // Nothing and the reason in `error` ("NAME: not an ordinary file") when the
  // file cannot be made.
  static std::unique_ptr<PngFileWriter> Create(const std::filesystem::path& path,
                                               std::string& error);
  // Encodes the picture into the file and puts it in place; `progress`, when
  // given, hears on this thread how many rows are in the file so far. On
  // failure says why ("NAME: reason").
  bool Write(int width, int height, int bitDepth, const RowSource& rows, std::string& error,
             const std::function<void(int rows)>& progress = nullptr);

 private:
  PngFileWriter() = default;

  platform::FileReplacement file_;
};

// The rows of a picture held whole: width pixels of packed RGB a row (3 bytes
// each), row after row.
RowSource PackedRgbRows(int width, std::span<const std::uint8_t> rgb);

// Writes width x height pixels of packed RGB (3 bytes each, row by row). On
// failure returns false, says why in `error` and leaves the old file.
bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint8_t> rgb, std::string& error);

// The current screen of `pc`; text mode has no picture and fails.
bool SaveScreenshot(const platform::EmulatedPc& pc, const std::filesystem::path& path,
                    std::string& error);

}  // namespace frontend
