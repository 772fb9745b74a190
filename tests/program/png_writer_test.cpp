// The PNG writer: 8-bit RGB that reads back as written.
#include "frontend/common/png_writer.h"

#include <gtest/gtest.h>

#include "common/png_image.h"
#include "common/test_machine.h"

namespace frontend {
namespace {

// Small pictures are one piece of compressed data; the big ones are cut into
// bands compressed apart (with rows left over for the last band, or one row
// per band), and must still read back byte for byte.
TEST(PngWriter, RoundTripsEveryByte) {
  struct Case {
    int w, h;
  };
  const Case cases[] = {{37, 5}, {1, 1}, {640, 480}, {641, 479}, {30000, 9}, {3, 20000}};
  for (const Case& c : cases) {
    test_support::TestMachine m;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(c.w) * c.h * 3);
    // Runs of equal bytes and noise, so that the data compresses in places.
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < rgb.size(); ++i) {
      noise = noise * 1103515245u + 12345u;
      const auto run = static_cast<std::uint8_t>(i / 3000);
      rgb[i] = run % 2 ? run : static_cast<std::uint8_t>(noise >> 24);
    }
    std::string error;
    ASSERT_TRUE(WritePng(m.Dir() / "a.png", c.w, c.h, rgb, error)) << error;
    const auto image = test_support::ReadPng(m.Dir() / "a.png");
    ASSERT_TRUE(image) << c.w << "x" << c.h;
    EXPECT_EQ(image->width, c.w);
    EXPECT_EQ(image->height, c.h);
    EXPECT_EQ(image->bitDepth, 8);
    EXPECT_EQ(image->colorType, 2);  // RGB
    EXPECT_TRUE(image->rgb == rgb) << c.w << "x" << c.h;
  }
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
