// An animated WebP, lossless, made by libwebp's animation encoder: the
// frames are encoded as they come, each while the next is traced, and the
// file is written once, whole, at the end.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
  void EncoderFailed(std::string& error) const;
  // One frame into the encoder; false and why on failure.
  bool Encode(const std::vector<std::uint8_t>& rgb, std::string& error);
  // The encoding thread: each frame handed to it, until it is stopped.
  void EncodeFrames();
  // Waits until the frame handed last is encoded; false, with the reason in
  // Error(), once one has failed.
  bool AwaitEncoder();
  void StopEncoding();

  platform::FileReplacement file_;
  int width_ = 0, height_ = 0, fps_ = 24;
  void* encoder_ = nullptr;  // WebPAnimEncoder
  int frames_ = 0;           // frames encoded
  // Two frames, RGB: one being filled, the one before being encoded.
  std::vector<std::uint8_t> pictures_[2];
  int filling_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int handed_ = -1;  // the picture the encoding thread is to take, or -1
  bool stopping_ = false;
  std::string encoderError_;  // the first failure of the encoding thread
};

}  // namespace frontend
