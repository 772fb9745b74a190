// Where the frames of an animation go, chosen by the export's name: one PNG
// a frame (a name with a %d in it), an animated WebP (.webp), or a video
// made by ffmpeg (.mp4, .webm).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "frontend/common/png_writer.h"

namespace frontend {

// Told on the writing thread how many rows of the frame under way are done.
using RowProgress = std::function<void(int rows)>;

class FrameOutput {
 public:
  virtual ~FrameOutput() = default;
  // Frame `frame` (its number in the whole animation), its rows fetched from
  // `rows`: width * 3 bytes of RGB each, or width * 6 for 16-bit PNG frames.
  // False leaves the reason in Error().
  virtual bool WriteFrame(int frame, const RowSource& rows, const RowProgress& progress) = 0;
  // After the last frame: the file (a WebP or a video) complete in its place.
  // An output dropped before it leaves no partial file; frames already
  // written stay whole.
  virtual bool Finish() = 0;
  const std::string& Error() const { return error_; }

 protected:
  std::string error_;
};

// Fetches every row of a picture of `height` rows of `rowBytes` into `out`,
// in order, on the host's helper threads and this one; `progress` hears on
// this thread how many rows are in.
void FetchPicture(int height, std::size_t rowBytes, const RowSource& rows,
                  std::span<std::uint8_t> out, const RowProgress& progress);

enum class ExportKind { kPicture, kFrames, kWebp, kVideo };

// What the export's name asks for: a name with % in it is a frame pattern,
// .webp (any case) an animated WebP, .mp4 and .webm a video, anything else
// one picture.
ExportKind KindOfExport(const std::filesystem::path& name);

// A name with one printf conversion of a frame number (%d, %04d, %5d...) and
// %% for a percent sign, ending in .png.
class FramePattern {
 public:
  // Nothing, with the reason in `error`, for any other name.
  static std::optional<FramePattern> Read(std::string_view name, std::string& error);
  std::string NameOf(int frame) const;

 private:
  std::string before_, conversion_, after_;  // the text, "%" flags width "d", the text
};

// The output for `name` (of ExportKind kFrames, kWebp or kVideo) with frames
// of width x height, `bitDepth` bits a channel (16 only for PNG frames),
// shown at `fps` a second; nothing, and why, when it cannot be made.
std::unique_ptr<FrameOutput> OpenFrameOutput(const std::filesystem::path& name, int width,
                                             int height, int bitDepth, int fps, std::string& error);

// The largest side of a WebP picture.
constexpr int kMaxWebpSide = 16383;

}  // namespace frontend
