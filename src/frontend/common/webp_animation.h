// An animated WebP, lossless, made by libwebp's animation encoder: the
// frames are encoded as they come and the file is written once, whole, at
// the end.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/common/frame_output.h"
#include "platform/host_file_replacement.h"

namespace frontend {

class WebpAnimation : public FrameOutput {
 public:
  // The new file is made at once, so that a name that cannot be written is
  // refused before any frame is computed. Nothing, and why, when it cannot
  // be made, the size is beyond WebP's or the encoder fails.
  static std::unique_ptr<WebpAnimation> Create(const std::filesystem::path& path, int width,
                                               int height, int fps, std::string& error);
  ~WebpAnimation() override;

  bool WriteFrame(int frame, const RowSource& rows, const RowProgress& progress) override;
  bool Finish() override;

 private:
  WebpAnimation() = default;
  // The time frame `index` of the animation starts at, in milliseconds.
  int Timestamp(int index) const;
  // The encoder's reason, after its call failed.
  void EncoderFailed();

  platform::FileReplacement file_;
  int width_ = 0, height_ = 0, fps_ = 24;
  void* encoder_ = nullptr;            // WebPAnimEncoder
  std::vector<std::uint8_t> picture_;  // the frame under way, RGB
  int frames_ = 0;                     // frames encoded
};

}  // namespace frontend
