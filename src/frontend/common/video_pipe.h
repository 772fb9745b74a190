// A video made by ffmpeg: the frames go to it as raw RGB through a pipe, and
// it writes the file (.mp4 with H.264, .webm with VP9) that the safe
// replacement has made beside the video's name, which takes the name only
// once ffmpeg has finished it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/common/frame_output.h"
#include "platform/host_file_replacement.h"

namespace frontend {

class VideoPipe : public FrameOutput {
 public:
  // Makes the new file and starts ffmpeg; nothing, and why, when the file
  // cannot be made or ffmpeg is not installed or cannot start.
  static std::unique_ptr<VideoPipe> Create(const std::filesystem::path& path, int width, int height,
                                           int fps, std::string& error);
  ~VideoPipe() override;

  bool WriteFrame(int frame, const RowSource& rows, const RowProgress& progress) override;
  bool Finish() override;

 private:
  VideoPipe() = default;
  // Closes the pipe and waits for ffmpeg; its exit status, or -1.
  int Wait();

  platform::FileReplacement file_;
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> frame_;  // the frame under way, RGB
  int pipe_ = -1;                    // ffmpeg's standard input
  pid_t child_ = -1;
};

}  // namespace frontend
