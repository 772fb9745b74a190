// The screen as a user sees it: the palette applied in mode 0x13, the 5:6:5
// pixels expanded in the high-colour mode.
#include <gtest/gtest.h>

#include <vector>

#include "platform/emulated_pc.h"

namespace platform {
namespace {

void Call(EmulatedPc& pc, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t dx = 0) {
  RegisterBlock regs;
  regs.ax = ax;
  regs.bx = bx;
  regs.dx = dx;
  pc.Interrupt10(regs, false);
}

TEST(ScreenCapture, Mode13ExpandsEverySixBitLevelExactly) {
  EmulatedPc pc;
  Call(pc, 0x0013);
  // Entry i gets red i, green 63 - i, blue i / 2 for all 64 levels.
  pc.Out(kDacWriteIndexPort, 0);
  for (int i = 0; i < 64; ++i) {
    pc.Out(kDacDataPort, static_cast<std::uint8_t>(i));
    pc.Out(kDacDataPort, static_cast<std::uint8_t>(63 - i));
    pc.Out(kDacDataPort, static_cast<std::uint8_t>(i / 2));
  }
  for (int i = 0; i < 64; ++i)
    pc.WriteA000(static_cast<std::uint16_t>(320 * 3 + i), static_cast<std::uint8_t>(i));
  const ScreenImage image = pc.CaptureScreen();
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  ASSERT_EQ(image.rgb.size(), 320u * 200u * 3u);
  const auto expand = [](int c) { return (c << 2) | (c >> 4); };
  for (int i = 0; i < 64; ++i) {
    const std::uint8_t* px = &image.rgb[(320 * 3 + i) * 3];
    EXPECT_EQ(px[0], expand(i)) << "level " << i;
    EXPECT_EQ(px[1], expand(63 - i)) << "level " << i;
    EXPECT_EQ(px[2], expand(i / 2)) << "level " << i;
    EXPECT_EQ(px[0] >> 2, i) << "level " << i;  // invertible
  }
  EXPECT_EQ(image.rgb[0], 0);  // pixel (0, 0) shows entry 0: red 0
}

TEST(ScreenCapture, HighColourExpandsEvery565ValueExactly) {
  EmulatedPc pc;
  Call(pc, 0x4F02, 0x111);
  // Pixel i of the first rows holds the packed value i, for all 65536 values;
  // they fill 128 KB, banks 0 and 1.
  for (std::uint32_t value = 0; value < 65536; ++value) {
    const std::uint32_t offset = value * 2;
    Call(pc, 0x4F05, 0, static_cast<std::uint16_t>(offset / 65536));
    pc.WriteA000(static_cast<std::uint16_t>(offset % 65536),
                 static_cast<std::uint8_t>(value & 0xFF));
    pc.WriteA000(static_cast<std::uint16_t>(offset % 65536 + 1),
                 static_cast<std::uint8_t>(value >> 8));
  }
  const ScreenImage image = pc.CaptureScreen();
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  for (std::uint32_t value = 0; value < 65536; ++value) {
    const unsigned r = value >> 11, g = (value >> 5) & 63, b = value & 31;
    const std::uint8_t* px = &image.rgb[value * 3];
    ASSERT_EQ(px[0], (r << 3) | (r >> 2)) << "value " << value;
    ASSERT_EQ(px[1], (g << 2) | (g >> 4)) << "value " << value;
    ASSERT_EQ(px[2], (b << 3) | (b >> 2)) << "value " << value;
    ASSERT_EQ((px[0] >> 3) * 2048 + (px[1] >> 2) * 32 + (px[2] >> 3), value);
  }
}

// The canvas's RGBA rows: in both modes each pixel's RGB as CaptureRows gives
// it, then an opaque 255; a row range past the screen leaves the buffer alone.
TEST(ScreenCapture, RgbaRowsAreTheRgbRowsOpaque) {
  for (const std::uint16_t mode : {std::uint16_t{0x13}, std::uint16_t{0x111}}) {
    EmulatedPc pc;
    Call(pc, mode == 0x13 ? 0x0013 : 0x4F02, mode);
    pc.Out(kDacWriteIndexPort, 7);
    for (const std::uint8_t c : {std::uint8_t{63}, std::uint8_t{1}, std::uint8_t{32}}) {
      pc.Out(kDacDataPort, c);
    }
    for (std::uint16_t i = 0; i < 1000; ++i) {
      pc.WriteA000(i, static_cast<std::uint8_t>(i * 37 + 7));
    }
    const auto [width, height] = pc.CaptureSize();
    const auto pixels = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> rgb(pixels * 3), rgba(pixels * 4, 0);
    pc.CaptureRows(0, 3, rgb.data());
    pc.CaptureRowsRgba(0, 3, rgba.data());
    for (std::size_t i = 0; i < pixels; ++i) {
      ASSERT_EQ(rgba[4 * i], rgb[3 * i]) << "mode " << mode << " pixel " << i;
      ASSERT_EQ(rgba[4 * i + 1], rgb[3 * i + 1]) << "mode " << mode << " pixel " << i;
      ASSERT_EQ(rgba[4 * i + 2], rgb[3 * i + 2]) << "mode " << mode << " pixel " << i;
      ASSERT_EQ(rgba[4 * i + 3], 255) << "mode " << mode << " pixel " << i;
    }
    std::vector<std::uint8_t> untouched(8, 9);
    pc.CaptureRowsRgba(height - 1, 2, untouched.data());
    EXPECT_EQ(untouched, std::vector<std::uint8_t>(8, 9)) << "mode " << mode;
  }
}

TEST(ScreenCapture, ReusesTheImageBufferAcrossModes) {
  EmulatedPc pc;
  ScreenImage image;
  Call(pc, 0x4F02, 0x111);
  pc.CaptureScreen(image);
  EXPECT_EQ(image.rgb.size(), 640u * 480u * 3u);
  Call(pc, 0x0013);
  pc.CaptureScreen(image);
  EXPECT_EQ(image.rgb.size(), 320u * 200u * 3u);
  Call(pc, 0x0003);
  pc.CaptureScreen(image);
  EXPECT_EQ(image.width, 0);
  EXPECT_TRUE(image.rgb.empty());
}

}  // namespace
}  // namespace platform
