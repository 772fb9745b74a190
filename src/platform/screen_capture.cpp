// The screen as 8-bit RGB (or RGBA), each channel widened exactly.
#include "platform/emulated_pc.h"
#include "platform/rgb_expansion.h"

namespace platform {

ScreenImage EmulatedPc::CaptureScreen() const {
  ScreenImage image;
  CaptureScreen(image);
  return image;
}

// In text mode the size is 0 by 0, so rgb ends up empty and CaptureRows writes nothing.
void EmulatedPc::CaptureScreen(ScreenImage& image) const {
  const auto [width, height] = CaptureSize();
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  CaptureRows(0, height, image.rgb.data());
}

std::pair<int, int> EmulatedPc::CaptureSize() const {
  switch (mode_) {
    case VideoMode::kVga13:
      return {kVgaWidth, kVgaHeight};
    case VideoMode::kVesa111:
      return {kVesaWidth, kVesaHeight};
    case VideoMode::kText:
      break;
  }
  return {0, 0};
}

void EmulatedPc::CaptureRows(int first, int count, std::uint8_t* out) const {
  CaptureRowsAs<3>(first, count, out);
}

void EmulatedPc::CaptureRowsRgba(int first, int count, std::uint8_t* out) const {
  CaptureRowsAs<4>(first, count, out);
}

// The caller's buffer must hold count * width * kBytesPerPixel bytes; rows are packed without
// padding.
template <int kBytesPerPixel>
void EmulatedPc::CaptureRowsAs(int first, int count, std::uint8_t* out) const {
  const auto [width, height] = CaptureSize();
  // A range not wholly on the screen leaves the buffer untouched; in text mode, with height 0,
  // that is every range.
  if (first < 0 || count <= 0 || first + count > height) return;
  const auto begin = static_cast<std::size_t>(first) * static_cast<std::size_t>(width);
  const auto end = begin + static_cast<std::size_t>(count) * static_cast<std::size_t>(width);
  const auto put = [&out](std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    *out++ = red;
    *out++ = green;
    *out++ = blue;
    if constexpr (kBytesPerPixel == 4) *out++ = 255;
  };
  switch (mode_) {
    case VideoMode::kVga13:
      for (std::size_t i = begin; i < end; ++i) {
        // The frame buffer holds palette indices, so the colours are those in the DAC at the
        // moment of capture; 42 widens to 168 | 2 = 170.
        const DacColor& c = dac_[frameBuffer_[i]];
        put(Expand6(c.red), Expand6(c.green), Expand6(c.blue));
      }
      return;
    case VideoMode::kVesa111:
      for (std::size_t i = begin; i < end; ++i) {
        // Each pixel is two bytes, low first, with red in the top 5 bits, green in the next 6 and
        // blue in the last 5: 0xE0, 0x07 give 0x07E0, green at 255.
        const unsigned packed = videoMemory_[2 * i] | (videoMemory_[2 * i + 1] << 8);
        put(Expand5(packed >> 11), Expand6((packed >> 5) & 63), Expand5(packed & 31));
      }
      return;
    case VideoMode::kText:
      return;
  }
}

}  // namespace platform
