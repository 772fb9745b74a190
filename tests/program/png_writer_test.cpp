// The PNG writer: 8-bit RGB that reads back as written.
#include "frontend/common/png_writer.h"

#include <gtest/gtest.h>

#include "common/png_image.h"
#include "common/test_machine.h"

namespace frontend {
namespace {

TEST(PngWriter, RoundTripsEveryByte) {
  test_support::TestMachine m;
  const int w = 37, h = 5;
  std::vector<std::uint8_t> rgb(w * h * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7);
  std::string error;
  ASSERT_TRUE(WritePng(m.Dir() / "a.png", w, h, rgb, error)) << error;
  const auto image = test_support::ReadPng(m.Dir() / "a.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, w);
  EXPECT_EQ(image->height, h);
  EXPECT_EQ(image->bitDepth, 8);
  EXPECT_EQ(image->colorType, 2);  // RGB
  EXPECT_EQ(image->rgb, rgb);
}

TEST(PngWriter, FailuresSayWhy) {
  test_support::TestMachine m;
  std::string error;
  const std::vector<std::uint8_t> rgb(12);
  EXPECT_FALSE(WritePng(m.Dir() / "none" / "a.png", 2, 2, rgb, error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  EXPECT_FALSE(WritePng(m.Dir() / "b.png", 3, 2, rgb, error));
  EXPECT_EQ(error, "no picture to save");
  EXPECT_FALSE(std::filesystem::exists(m.Dir() / "b.png"));
}

TEST(PngWriter, ScreenshotOfTextModeFails) {
  test_support::TestMachine m;
  std::string error;
  EXPECT_FALSE(SaveScreenshot(m.pc, m.Dir() / "t.png", error));
  EXPECT_EQ(error, "the screen is in text mode: no picture to save");
}

TEST(PngImage, NotAPngReadsAsNothing) {
  test_support::TestMachine m;
  m.WriteFile("x.png", "not a picture");
  EXPECT_FALSE(test_support::ReadPng(m.Dir() / "x.png"));
  EXPECT_FALSE(test_support::ReadPng(m.Dir() / "missing.png"));
}

}  // namespace
}  // namespace frontend
