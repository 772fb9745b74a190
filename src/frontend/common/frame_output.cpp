// Choosing the output of an animation by its name, frame patterns, and the
// PNG files of the frames.
#include "frontend/common/frame_output.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>

#include "frontend/common/png_writer.h"
#include "frontend/common/video_pipe.h"
#include "frontend/common/webp_animation.h"
#include "platform/worker_threads.h"

namespace frontend {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Flags, width and precision are held to two digits each: a frame number
// never needs more, and a name stays well inside any file system's limit.
constexpr std::size_t kMaxDigits = 2;

std::size_t Digits(std::string_view text, std::size_t i) {
  std::size_t n = 0;
  while (i + n < text.size() && std::isdigit(static_cast<unsigned char>(text[i + n]))) ++n;
  return n;
}

// One PNG a frame, each written as the export writes its picture: a frame
// that is not finished leaves no file of its own (and an old file of its
// name as it was).
class PngFrames : public FrameOutput {
 public:
  PngFrames(FramePattern pattern, int width, int height, int bitDepth)
      : pattern_(std::move(pattern)), width_(width), height_(height), bitDepth_(bitDepth) {}

  bool WriteFrame(int frame, const RowSource& rows, const RowProgress& progress) override {
    const std::unique_ptr<PngFileWriter> png =
        PngFileWriter::Create(pattern_.NameOf(frame), error_);
    return png && png->Write(width_, height_, bitDepth_, rows, error_, progress);
  }
  bool Finish() override { return true; }

 private:
  FramePattern pattern_;
  int width_, height_, bitDepth_;
};

}  // namespace

void FetchPicture(int height, std::size_t rowBytes, const RowSource& rows,
                  std::span<std::uint8_t> out, const RowProgress& progress) {
  std::atomic<int> next{0};  // the next row to fetch
  std::atomic<int> done{0};  // rows fetched
  const auto fetch = [&](bool report) {
    for (int r = next.fetch_add(1, std::memory_order_relaxed); r < height;
         r = next.fetch_add(1, std::memory_order_relaxed)) {
      rows(r, 1, out.data() + rowBytes * static_cast<std::size_t>(r));
      const int count = done.fetch_add(1, std::memory_order_relaxed) + 1;
      if (report && progress) progress(count);
    }
  };
  platform::WorkerThreads::Run run = platform::WorkerThreads::Shared().Start(
      std::min(height, platform::WorkerThreads::kMaxHelpers), [&](int) { fetch(false); });
  fetch(true);
  run.Finish();  // the helpers' last rows are in
  if (progress) progress(height);
}

ExportKind KindOfExport(const std::filesystem::path& name) {
  if (name.string().find('%') != std::string::npos) return ExportKind::kFrames;
  const std::string extension = Lower(name.extension().string());
  if (extension == ".webp") return ExportKind::kWebp;
  if (extension == ".mp4" || extension == ".webm") return ExportKind::kVideo;
  return ExportKind::kPicture;
}

std::optional<FramePattern> FramePattern::Read(std::string_view name, std::string& error) {
  const std::string help = " (e.g. frames/f-%04d.png)";
  FramePattern pattern;
  bool converted = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    std::string& text = converted ? pattern.after_ : pattern.before_;
    if (name[i] != '%') {
      text += name[i];
      continue;
    }
    if (i + 1 < name.size() && name[i + 1] == '%') {
      text += '%';
      ++i;
      continue;
    }
    // % [flags] [width] [.precision] d
    std::size_t j = i + 1;
    std::size_t flags = 0;
    while (j < name.size() && std::string_view("-+ 0").find(name[j]) != std::string_view::npos &&
           flags < 4) {
      ++j, ++flags;
    }
    const std::size_t width = Digits(name, j);
    j += width;
    std::size_t precision = 0;
    if (j < name.size() && name[j] == '.') precision = Digits(name, ++j), j += precision;
    if (j >= name.size() || name[j] != 'd' || width > kMaxDigits || precision > kMaxDigits) {
      error = "--export: \"" + std::string(name) +
              "\" needs one frame number as %d, %04d or the like, and %% for a percent sign" + help;
      return std::nullopt;
    }
    if (converted) {
      error = "--export: \"" + std::string(name) + "\" has more than one frame number" + help;
      return std::nullopt;
    }
    pattern.conversion_ = std::string(name.substr(i, j + 1 - i));
    converted = true;
    i = j;
  }
  if (!converted) {
    error = "--export: \"" + std::string(name) + "\" has no frame number" + help;
    return std::nullopt;
  }
  if (!EndsWith(Lower(std::string(name)), ".png")) {
    error =
        "--export: the frames are PNG files: \"" + std::string(name) + "\" needs to end in .png";
    return std::nullopt;
  }
  return pattern;
}

std::string FramePattern::NameOf(int frame) const {
  // The conversion is one %d with at most two-digit flags, width and
  // precision, as Read let through, so it is a safe format for one int.
  char number[256];
  std::snprintf(number, sizeof number, conversion_.c_str(), frame);
  return before_ + number + after_;
}

std::unique_ptr<FrameOutput> OpenFrameOutput(const std::filesystem::path& name, int width,
                                             int height, int bitDepth, int fps,
                                             std::string& error) {
  switch (KindOfExport(name)) {
    case ExportKind::kFrames: {
      std::optional<FramePattern> pattern = FramePattern::Read(name.string(), error);
      if (!pattern) return nullptr;
      return std::make_unique<PngFrames>(std::move(*pattern), width, height, bitDepth);
    }
    case ExportKind::kWebp:
      return WebpAnimation::Create(name, width, height, fps, error);
    case ExportKind::kVideo:
      return VideoPipe::Create(name, width, height, fps, error);
    case ExportKind::kPicture:
      break;
  }
  error = "--export: " + name.string() + " is no animation: a %d pattern, .webp, .mp4 or .webm";
  return nullptr;
}

}  // namespace frontend
