// The screen as 8-bit RGB, each channel widened exactly.
#include "platform/emulated_pc.h"
#include "platform/rgb_expansion.h"

namespace platform {

ScreenImage EmulatedPc::CaptureScreen() const {
  ScreenImage image;
  CaptureScreen(image);
  return image;
}

void EmulatedPc::CaptureScreen(ScreenImage& image) const {
  switch (mode_) {
    case VideoMode::kText:
      image.width = image.height = 0;
      image.rgb.clear();
      return;
    case VideoMode::kVga13: {
      image.width = kVgaWidth;
      image.height = kVgaHeight;
      image.rgb.resize(static_cast<std::size_t>(kFrameBufferBytes) * 3);
      std::uint8_t* out = image.rgb.data();
      for (const std::uint8_t index : frameBuffer_) {
        const DacColor& c = dac_[index];
        *out++ = Expand6(c.red);
        *out++ = Expand6(c.green);
        *out++ = Expand6(c.blue);
      }
      return;
    }
    case VideoMode::kVesa111: {
      image.width = kVesaWidth;
      image.height = kVesaHeight;
      const std::size_t pixels = static_cast<std::size_t>(kVesaWidth) * kVesaHeight;
      image.rgb.resize(pixels * 3);
      std::uint8_t* out = image.rgb.data();
      for (std::size_t i = 0; i < pixels; ++i) {
        const unsigned packed = videoMemory_[2 * i] | (videoMemory_[2 * i + 1] << 8);
        *out++ = Expand5(packed >> 11);
        *out++ = Expand6((packed >> 5) & 63);
        *out++ = Expand5(packed & 31);
      }
      return;
    }
  }
}

}  // namespace platform
