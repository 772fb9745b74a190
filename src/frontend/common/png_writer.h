// Saving pictures as PNG files: 8-bit RGB (16-bit for deep exports), no
// interlace. The encoders make
// the bytes and hand them to a sink; the files are written through the one
// writer of host files (platform/host_file_replacement.h), so a picture that
// cannot be finished leaves the old file as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/emulated_pc.h"
#include "platform/host_file_replacement.h"

namespace frontend {

// Where encoded bytes go, in order; false once they cannot be taken.
using ByteSink = std::function<bool(std::span<const std::uint8_t> bytes)>;
// Gives `count` rows from row `first` on, 3 bytes a pixel, into `out`; called
// on several threads at once for different rows.
using RowSource = std::function<void(int first, int count, std::uint8_t* out)>;

// A picture held whole, encoded into `sink`: its rows compressed in bands on
// the host's helper threads. On failure returns false and says why.
bool EncodePng(int width, int height, const RowSource& rows, const ByteSink& sink,
               std::string& error);

// A PNG encoded row by row from the top into a sink, so that a picture of
// any size needs only the row in hand.
class PngRowEncoder {
 public:
  // Nothing and the reason in `error` when it cannot start. `bitDepth` is 8
  // or 16 bits a channel; 16-bit channels come high byte first.
  static std::unique_ptr<PngRowEncoder> Create(int width, int height, ByteSink sink,
                                               std::string& error, int bitDepth = 8);
  ~PngRowEncoder();
  PngRowEncoder(const PngRowEncoder&) = delete;
  PngRowEncoder& operator=(const PngRowEncoder&) = delete;

  // The next row, width * 3 bytes (6 at 16 bits a channel). False once encoding or the sink has
  // failed.
  bool WriteRow(std::span<const std::uint8_t> rgb);
  // After the last row: the end of the picture into the sink.
  bool Finish();

 private:
  PngRowEncoder() = default;
  static void TakeBytes(void* png, std::uint8_t* data, std::size_t size);

  ByteSink sink_;
  void* png_ = nullptr;   // png_structp
  void* info_ = nullptr;  // png_infop
  std::size_t rowBytes_ = 0;
  bool failed_ = false;
};

// A PNG file written row by row: the rows go to a new file, which takes the
// name at Finish. A writer dropped unfinished, or one that fails, leaves the
// old file as it was. "-" is standard output.
class PngRowWriter {
 public:
  // Nothing and the reason in `error` ("NAME: not an ordinary file") when the
  // file cannot be made.
  static std::unique_ptr<PngRowWriter> Create(const std::filesystem::path& path, int width,
                                              int height, std::string& error, int bitDepth = 8);
  bool WriteRow(std::span<const std::uint8_t> rgb) { return encoder_->WriteRow(rgb); }
  bool Finish(std::string& error);
  // Why writing failed: "NAME: reason".
  std::string Error() const;

 private:
  PngRowWriter() = default;

  platform::FileReplacement file_;
  std::unique_ptr<PngRowEncoder> encoder_;
};

// Writes width x height pixels of packed RGB (3 bytes each, row by row). On
// failure returns false, says why in `error` and leaves the old file.
bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint8_t> rgb, std::string& error);

// The current screen of `pc`; text mode has no picture and fails.
bool SaveScreenshot(const platform::EmulatedPc& pc, const std::filesystem::path& path,
                    std::string& error);

}  // namespace frontend
