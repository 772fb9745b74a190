// The PNG writer: 8-bit RGB that reads back as written, the same bytes
// whether the picture is held whole or its rows come as they are computed.
#include "frontend/common/png_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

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

// A picture of noise and runs, so that the data compresses in places.
std::vector<std::uint8_t> NoiseAndRuns(std::size_t bytes) {
  std::vector<std::uint8_t> rgb(bytes);
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    noise = noise * 1103515245u + 12345u;
    const auto run = static_cast<std::uint8_t>(i / 3000);
    rgb[i] = run % 2 ? run : static_cast<std::uint8_t>(noise >> 24);
  }
  return rgb;
}

// An export's rows are computed as they are fetched, on several threads, some
// slower than others: the bytes are those of the same picture held whole, over
// more bands than are held at once, and every row is fetched once, whether
// the rows are handed out one at a time or a band at a time.
TEST(PngWriter, StreamedRowsGiveTheBytesOfThePictureHeldWhole) {
  struct Case {
    int w, h;
    RowHandout handout;
  };
  const Case cases[] = {{2000, 3000, RowHandout::kByRow},  {641, 479, RowHandout::kByRow},
                        {1, 60000, RowHandout::kByRow},    {30000, 9, RowHandout::kByRow},
                        {2000, 3000, RowHandout::kByBand}, {641, 479, RowHandout::kByBand},
                        {1, 60000, RowHandout::kByBand},   {30000, 9, RowHandout::kByBand}};
  for (const Case& c : cases) {
    const std::size_t rowBytes = static_cast<std::size_t>(c.w) * 3;
    const std::vector<std::uint8_t> rgb = NoiseAndRuns(rowBytes * static_cast<std::size_t>(c.h));
    test_support::TestMachine m;
    std::string error;
    ASSERT_TRUE(WritePng(m.Dir() / "whole.png", c.w, c.h, rgb, error)) << error;

    std::vector<std::atomic<int>> fetched(static_cast<std::size_t>(c.h));
    const RowSource rows = [&](int first, int count, std::uint8_t* out) {
      for (int r = first; r < first + count; ++r) {
        // Every seventh row takes a while, as a row of mirrors would.
        if (r % 7 == 3) std::this_thread::sleep_for(std::chrono::microseconds(20));
        std::memcpy(out, rgb.data() + rowBytes * static_cast<std::size_t>(r), rowBytes);
        out += rowBytes;
        fetched[static_cast<std::size_t>(r)].fetch_add(1);
      }
    };
    std::string bytes;
    int reported = 0;
    const ByteSink sink = [&](std::span<const std::uint8_t> piece) {
      bytes.append(piece.begin(), piece.end());
      return true;
    };
    ASSERT_TRUE(EncodePng(
        c.w, c.h, 8, rows, sink, error,
        [&](int done) {
          EXPECT_GT(done, reported);
          reported = done;
        },
        c.handout))
        << error;
    EXPECT_EQ(reported, c.h);
    EXPECT_TRUE(bytes == m.ReadFile("whole.png")) << c.w << "x" << c.h;
    for (int r = 0; r < c.h; ++r) {
      ASSERT_EQ(fetched[static_cast<std::size_t>(r)].load(), 1)
          << c.w << "x" << c.h << " row " << r;
    }
    m.WriteFile("streamed.png", bytes);
    const auto image = test_support::ReadPng(m.Dir() / "streamed.png");
    ASSERT_TRUE(image) << c.w << "x" << c.h;
    EXPECT_TRUE(image->rgb == rgb) << c.w << "x" << c.h;
  }
}

// A sink that fails part of the way ends the picture there: nothing more is
// given to it, and the rows still being fetched are let go.
TEST(PngWriter, ASinkThatFailsEndsTheStreamedPicture) {
  const int w = 2000, h = 3000;
  const std::vector<std::uint8_t> rgb = NoiseAndRuns(static_cast<std::size_t>(w) * h * 3);
  const RowSource rows = [&](int first, int count, std::uint8_t* out) {
    std::memcpy(out, rgb.data() + static_cast<std::size_t>(first) * w * 3,
                static_cast<std::size_t>(count) * w * 3);
  };
  for (const RowHandout handout : {RowHandout::kByRow, RowHandout::kByBand}) {
    for (const int failAt : {0, 1, 5, 40}) {
      int calls = 0;
      const ByteSink sink = [&](std::span<const std::uint8_t>) { return calls++ < failAt; };
      std::string error;
      EXPECT_FALSE(EncodePng(w, h, 8, rows, sink, error, nullptr, handout)) << failAt;
      EXPECT_EQ(error, "cannot write the picture");
      EXPECT_EQ(calls, failAt + 1);
    }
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
