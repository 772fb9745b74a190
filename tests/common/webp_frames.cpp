// The animation decoder composes each frame onto the canvas, so a frame the
// encoder stored as a change to the one before comes out whole.
#include "common/webp_frames.h"

#include <webp/demux.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace test_support {

// The whole file is read into memory, then libwebp's decoder hands out one RGBA canvas at a time,
// which is copied without its alpha beside its end time. `bytes` is declared before the decoder
// because the decoder keeps reading from it and must be destroyed first. A failure at any step
// gives nothing, not a partial animation.
std::optional<WebpAnimation> ReadWebpAnimation(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  const WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return std::nullopt;
  options.color_mode = MODE_RGBA;
  const std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> decoder(
      WebPAnimDecoderNew(&data, &options), WebPAnimDecoderDelete);
  WebPAnimInfo info;
  if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info)) return std::nullopt;
  WebpAnimation animation;
  animation.width = static_cast<int>(info.canvas_width);
  animation.height = static_cast<int>(info.canvas_height);
  const std::size_t pixels = std::size_t{info.canvas_width} * info.canvas_height;
  while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
    std::uint8_t* rgba = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &rgba, &timestamp)) return std::nullopt;
    // `rgba` points into the decoder's own canvas, which the next frame overwrites, so the pixels
    // are copied out here. Pixel 2 goes from bytes 8 to 10 to bytes 6 to 8.
    std::vector<std::uint8_t>& rgb = animation.frames.emplace_back(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
      for (std::size_t k = 0; k < 3; ++k) rgb[i * 3 + k] = rgba[i * 4 + k];
    }
    animation.endTimes.push_back(timestamp);
  }
  // Ending early without an error would otherwise pass for a shorter animation.
  if (animation.frames.size() != info.frame_count) return std::nullopt;
  return animation;
}

}  // namespace test_support
