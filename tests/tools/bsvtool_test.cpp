// bsvtool: the data folder it makes is what the program reads, pictures go to
// PNG and back, and bad input fails with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "common/png_image.h"
#include "common/run_process.h"
#include "common/test_machine.h"
#include "frontend/common/png_writer.h"
#include "scene/bsv_format.h"
#include "scene/image_file.h"
#include "scene/scene.h"

namespace {

namespace fs = std::filesystem;
using test_support::TestMachine;

using RunResult = test_support::ProcessResult;  // stderr in `errors`

// Runs bsvtool with these arguments in `dir` (no shell), its stderr caught.
RunResult RunTool(const fs::path& dir, const std::vector<std::string>& args) {
  test_support::ProcessOptions options;
  // Keeps stderr out of `output`, which one test compares byte for byte with a PNG file.
  options.mergeErrors = false;
  return test_support::RunProcess(RETRORAY_BSVTOOL, args, dir, options);
}

std::string ReadBytes(const fs::path& p) {
  // Binary mode keeps line ends as they are. A file that cannot be opened gives an empty string,
  // not an error.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The base names of the texture files that makedata must produce; ".bsv" is added where they are
// used.
const char* const kTextures[] = {"checker", "marble", "wood",  "bricks",
                                 "granite", "water",  "tiles", "grass"};

TEST(BsvTool, DataFolderHoldsWhatTheProgramReads) {
  TestMachine m;
  ASSERT_EQ(RunTool(m.Dir(), {"makedata", (m.Dir() / "data").string()}).status, 0);
  platform::HostDosFiles files(m.Dir() / "data", m.Dir() / "none");
  struct Expect {
    std::string name;
    std::uint16_t length;
  };
  std::vector<Expect> expected = {{"rtmouse.bsv", scene::bsv::kCursorLength},
                                  {"raybump.bsv", scene::bsv::kBumpMapLength}};
  for (const char* t : kTextures)
    expected.push_back({std::string(t) + ".bsv", scene::bsv::kTextureLength});
  for (const auto& e : expected) {
    const std::string bytes = ReadBytes(m.Dir() / "data" / e.name);
    // The size must match exactly, with no bytes after the data, and the length stored in the
    // header must agree with it.
    ASSERT_EQ(bytes.size(), scene::bsv::kHeaderSize + e.length) << e.name;
    scene::bsv::Header header{};
    std::copy_n(bytes.begin(), header.size(), header.begin());
    EXPECT_EQ(scene::bsv::DataLength(header), e.length) << e.name;
    // Twelve characters are the most a DOS name can have: eight, a point and three.
    EXPECT_LE(e.name.size(), 12u) << e.name;
  }

  // The images start as zeros, so a load that filled in nothing would fail the value checks that
  // follow.
  scene::CursorImage cursor{};
  scene::LoadImageFile(files, "rtmouse.bsv", scene::ImageBytes(cursor));
  EXPECT_EQ(cursor[0], 1) << "the hot spot, top left, is the arrow's tip";
  // As a set, this proves both that each of the four values occurs and that no other does.
  std::set<int> cursorValues(cursor.begin(), cursor.end());
  EXPECT_EQ(cursorValues, (std::set<int>{0, 1, 2, 3}));
  // Stored column by column: the top row holds only the tip, the left column the edge.
  for (int c = 1; c < 16; ++c) EXPECT_EQ(cursor[16 * c], 0) << "row 0, column " << c;
  // Row r of column c is at 16 * c + r, so column 0 is simply the first entries. Row 15 is not
  // checked.
  for (int r = 0; r < 15; ++r) EXPECT_EQ(cursor[r], 1) << "column 0, row " << r;

  scene::BumpMap bump{};
  scene::LoadImageFile(files, "raybump.bsv", scene::ImageBytes(bump));
  const auto [lo, hi] = std::minmax_element(bump.begin(), bump.end());
  EXPECT_GE(*lo, 0);
  EXPECT_LE(*hi, 40);
  EXPECT_GE(*hi - *lo, 20) << "heights with enough relief to show";

  // Equal textures collapse into one entry, so a full count at the end means that no two of them
  // are the same.
  std::set<std::vector<std::int16_t>> distinct;
  for (const char* t : kTextures) {
    scene::TextureTexels texels{};
    scene::LoadImageFile(files, std::string(t) + ".bsv", scene::ImageBytes(texels));
    const auto [tlo, thi] = std::minmax_element(texels.begin(), texels.end());
    EXPECT_GE(*tlo, 0) << t;
    EXPECT_LE(*thi, 255) << t;
    EXPECT_GE(*thi - *tlo, 40) << t << " is not a flat colour";
    distinct.insert(std::vector<std::int16_t>(texels.begin(), texels.end()));
  }
  EXPECT_EQ(distinct.size(), std::size(kTextures));
}

TEST(BsvTool, DataIsTheSameEveryTime) {
  TestMachine m;
  ASSERT_EQ(RunTool(m.Dir(), {"makedata", (m.Dir() / "a").string()}).status, 0);
  ASSERT_EQ(RunTool(m.Dir(), {"makedata", (m.Dir() / "b").string()}).status, 0);
  for (const auto& entry : fs::directory_iterator(m.Dir() / "a")) {
    // A file absent from the second folder reads as empty and so differs from the one in the
    // first.
    EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(m.Dir() / "b" / entry.path().filename()))
        << entry.path().filename();
  }
  // The build's own data folder was made by the same tool.
  EXPECT_EQ(ReadBytes(m.Dir() / "a" / "marble.bsv"),
            ReadBytes(test_support::BuildDataDir() / "marble.bsv"));
}

TEST(BsvTool, PicturesOfEachKindAreEnlarged) {
  TestMachine m;
  ASSERT_EQ(RunTool(m.Dir(), {"makedata", m.Dir().string()}).status, 0);
  struct Case {
    const char* file;
    int side;
  };
  // A texture is 64 texels wide and each becomes 8 pixels, giving 512. The cursor is 16 wide at 16
  // pixels each, giving 256.
  for (const Case& c :
       {Case{"marble.bsv", 512}, Case{"raybump.bsv", 512}, Case{"rtmouse.bsv", 256}}) {
    const fs::path out = m.Dir() / (std::string(c.file) + ".png");
    ASSERT_EQ(RunTool(m.Dir(), {"topng", (m.Dir() / c.file).string(), out.string()}).status, 0)
        << c.file;
    const auto png = test_support::ReadPng(out);
    ASSERT_TRUE(png) << c.file;
    EXPECT_EQ(png->width, c.side) << c.file;
    EXPECT_EQ(png->height, c.side) << c.file;
  }
  // The cursor's tip is black, the fill white.
  const auto cursor = test_support::ReadPng(m.Dir() / "rtmouse.bsv.png");
  EXPECT_EQ(cursor->At(0, 0)[0], 0);
  // The added 8 aims at the middle of the enlarged cell: column 1, row 5 is read at pixel (24,
  // 88).
  EXPECT_EQ(cursor->At(16 * 1 + 8, 16 * 5 + 8)[0], 255);
  // "-" is standard output: the same bytes as the file.
  const RunResult piped = RunTool(m.Dir(), {"topng", (m.Dir() / "rtmouse.bsv").string(), "-"});
  EXPECT_EQ(piped.status, 0) << piped.errors;
  EXPECT_EQ(piped.output, ReadBytes(m.Dir() / "rtmouse.bsv.png"));
}

TEST(BsvTool, TexturePngRoundTripKeepsTheTexels) {
  TestMachine m;
  ASSERT_EQ(RunTool(m.Dir(), {"makedata", m.Dir().string()}).status, 0);
  // Enlarged picture back to a texture: every 8x8 block averages to its texel.
  ASSERT_EQ(
      RunTool(m.Dir(), {"topng", (m.Dir() / "wood.bsv").string(), (m.Dir() / "w.png").string()})
          .status,
      0);
  ASSERT_EQ(
      RunTool(m.Dir(), {"texture", (m.Dir() / "w.png").string(), (m.Dir() / "w.bsv").string()})
          .status,
      0);
  // The first five bytes of both files are left out of the comparison; everything after them must
  // be identical.
  EXPECT_EQ(ReadBytes(m.Dir() / "w.bsv").substr(5), ReadBytes(m.Dir() / "wood.bsv").substr(5));

  // A 64x64 picture becomes the texture texel for texel: column x is u, row y is v.
  std::vector<std::uint8_t> rgb(64 * 64 * 3);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * 64 + x) * 3];
      // Red depends only on the column and green only on the row, so swapped axes would show up
      // below. The largest value is 4 * 63 = 252, which still fits in a byte.
      p[0] = static_cast<std::uint8_t>(4 * x);
      p[1] = static_cast<std::uint8_t>(4 * y);
      p[2] = static_cast<std::uint8_t>((x * y) & 0xFF);
    }
  }
  std::string error;
  ASSERT_TRUE(frontend::WritePng(m.Dir() / "grid.png", 64, 64, rgb, error)) << error;
  ASSERT_EQ(RunTool(m.Dir(),
                    {"texture", (m.Dir() / "grid.png").string(), (m.Dir() / "grid.bsv").string()})
                .status,
            0);
  platform::HostDosFiles files(m.Dir(), m.Dir());
  scene::TextureTexels texels{};
  scene::LoadImageFile(files, "grid.bsv", scene::ImageBytes(texels));
  for (int u = 0; u < 64; ++u) {
    for (int v = 0; v < 64; ++v) {
      // The three colours are separate planes of 64 * 64 = 4096 texels, each stored column by
      // column. For u = 2, v = 3 the red is at 131 with value 8, the green at 4227 with 12 and the
      // blue at 8323 with 6.
      ASSERT_EQ(texels[64 * u + v], 4 * u) << u << "," << v;
      ASSERT_EQ(texels[4096 + 64 * u + v], 4 * v) << u << "," << v;
      ASSERT_EQ(texels[8192 + 64 * u + v], (u * v) & 0xFF) << u << "," << v;
    }
  }
  // And the PNG of that texture shows the same picture, enlarged.
  ASSERT_EQ(
      RunTool(m.Dir(), {"topng", (m.Dir() / "grid.bsv").string(), (m.Dir() / "back.png").string()})
          .status,
      0);
  const auto back = test_support::ReadPng(m.Dir() / "back.png");
  ASSERT_TRUE(back);
  // A sample of the texels is enough here. The offsets 3 and 5 fall inside the 8x8 block, so texel
  // (5, 7) is read at pixel (43, 61) and must give red 20 and green 28.
  for (int y = 0; y < 64; y += 7) {
    for (int x = 0; x < 64; x += 5) {
      EXPECT_EQ(back->At(8 * x + 3, 8 * y + 5)[0], 4 * x);
      EXPECT_EQ(back->At(8 * x + 3, 8 * y + 5)[1], 4 * y);
    }
  }
}

TEST(BsvTool, PicturesOfAnySizeAreAveragedDown) {
  TestMachine m;
  struct Case {
    int width, height;
  };
  // The sizes cover a single pixel stretched over the whole texture, a picture narrower but taller
  // than 64, one that 64 does not divide, and one with different scales across and down.
  for (const Case c : {Case{1, 1}, Case{3, 200}, Case{100, 100}, Case{640, 480}}) {
    // Left half black, right half white: the texture's left columns are black,
    // right columns white, and a column straddling the middle is grey.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(c.width) * c.height * 3);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // With an odd width the middle column is black: at width 3 only column 2 is white, and at
        // width 1 the whole picture is black.
        const std::uint8_t v = 2 * x >= c.width ? 255 : 0;
        std::fill_n(&rgb[(static_cast<std::size_t>(y) * c.width + x) * 3], 3, v);
      }
    }
    std::string error;
    ASSERT_TRUE(frontend::WritePng(m.Dir() / "in.png", c.width, c.height, rgb, error)) << error;
    ASSERT_EQ(
        RunTool(m.Dir(), {"texture", (m.Dir() / "in.png").string(), (m.Dir() / "in.bsv").string()})
            .status,
        0);
    platform::HostDosFiles files(m.Dir(), m.Dir());
    scene::TextureTexels texels{};
    scene::LoadImageFile(files, "in.bsv", scene::ImageBytes(texels));
    const std::string row = std::to_string(c.width) + "x" + std::to_string(c.height);
    // Each texel is the white share of the strip of the picture it covers.
    const double whiteFrom = ((c.width + 1) / 2) / static_cast<double>(c.width);
    for (int u = 0; u < 64; ++u) {
      // The overlap of the strip from u/64 to (u+1)/64 with the white part, as a fraction of the
      // strip. At width 3 white starts at 2/3, which is 42.67 strips: u = 41 gives 0, u = 42 gives
      // a third, or 85, and u = 43 gives 255.
      const double share = std::max(0.0, (u + 1) / 64.0 - std::max(u / 64.0, whiteFrom)) * 64.0;
      // Half a step allows for rounding to a whole number, and the tiny extra for error in the
      // double arithmetic.
      EXPECT_NEAR(texels[64 * u + 10], 255 * share, 0.5 + 1e-9) << row << " u=" << u;
      // The picture does not change from top to bottom, so two rows far apart must agree.
      EXPECT_EQ(texels[64 * u + 10], texels[64 * u + 50]) << row << " u=" << u;
    }
  }
}

TEST(BsvTool, BadInputFailsWithAMessage) {
  TestMachine m;
  m.WriteFile("notpng.png", "this is text");
  // The length is given because the text holds zero bytes, at which a plain C string would end.
  m.WriteFile("short.bsv", std::string("\xfd\x00\x00", 3));
  // The header is well formed, but 100 is not the data length of any image kind.
  const auto odd = scene::bsv::MakeHeader(100);
  m.WriteFile("odd.bsv", std::string(odd.begin(), odd.end()) + std::string(100, '\0'));
  const auto tex = scene::bsv::MakeHeader(scene::bsv::kTextureLength);
  // The header promises a whole texture and only 1000 bytes follow.
  m.WriteFile("cut.bsv", std::string(tex.begin(), tex.end()) + std::string(1000, '\0'));
  // A PNG signature and the start of its first chunk, cut off before the chunk's data.
  m.WriteFile("broken.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  const fs::path d = m.Dir();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 2 means the command line was wrong, 1 that the command was understood but its input or
  // output failed. The message is only a part of what stderr must contain.
  const Case cases[] = {
      {{}, 2, "usage"},
      {{"frobnicate"}, 2, "unknown command \"frobnicate\" (see --help)"},
      {{"--frobnicate"}, 2, "unknown command \"--frobnicate\" (see --help)"},
      {{"topng", (d / "x.bsv").string()}, 2, "usage"},
      {{"thumbnail", (d / "notpng.png").string(), (d / "o.png").string()}, 1, "not a PNG"},
      {{"topng", (d / "missing.bsv").string(), (d / "o.png").string()}, 1, "cannot open"},
      {{"topng", (d / "short.bsv").string(), (d / "o.png").string()}, 1, "too short"},
      {{"topng", (d / "odd.bsv").string(), (d / "o.png").string()}, 1, "data length 100"},
      {{"topng", (d / "cut.bsv").string(), (d / "o.png").string()}, 1, "file ends"},
      {{"texture", (d / "missing.png").string(), (d / "o.bsv").string()}, 1, "cannot open"},
      {{"texture", (d / "notpng.png").string(), (d / "o.bsv").string()}, 1, "not a PNG"},
      {{"texture", (d / "broken.png").string(), (d / "o.bsv").string()}, 1, "broken.png"},
      {{"makedata", (d / "notpng.png").string()}, 1, "bsvtool:"},
  };
  for (const auto& c : cases) {
    const RunResult r = RunTool(d, c.args);
    const std::string row = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.status, c.status) << row;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << row << ": " << r.errors;
  }
  // The failing commands above share these two output names, so one check after the loop shows
  // that none of them left a file behind.
  EXPECT_FALSE(fs::exists(d / "o.bsv"));
  EXPECT_FALSE(fs::exists(d / "o.png"));
}

TEST(BsvTool, HelpAndVersionGoToStandardOutput) {
  TestMachine m;
  const RunResult help = RunTool(m.Dir(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("bsvtool thumbnail IN.png OUT.png"), std::string::npos) << help.output;
  const RunResult version = RunTool(m.Dir(), {"--version"});
  EXPECT_EQ(version.status, 0);
  // The whole output is compared, so nothing else may be printed, while the help is only searched
  // for one line.
  EXPECT_EQ(version.output, std::string("bsvtool ") + RETRORAY_VERSION + "\n");
  EXPECT_EQ(version.errors, "");
}

TEST(BsvTool, ThumbnailsAverageBlocksOfFour) {
  TestMachine m;
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{1, 1}, Case{6, 5}, Case{640, 480}}) {
    // Each pixel's red is its column, green its row, blue 0 or 255 by the
    // parity of x + y; a 4x4 block then averages to a known value.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(c.width) * c.height * 3);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * c.width + x) * 3];
        // The remainder matters only for the 640x480 picture, whose columns and rows go past 255.
        p[0] = static_cast<std::uint8_t>(x % 256);
        p[1] = static_cast<std::uint8_t>(y % 256);
        p[2] = (x + y) % 2 == 0 ? 255 : 0;
      }
    }
    std::string error;
    ASSERT_TRUE(frontend::WritePng(m.Dir() / "in.png", c.width, c.height, rgb, error)) << error;
    const RunResult r = RunTool(
        m.Dir(), {"thumbnail", (m.Dir() / "in.png").string(), (m.Dir() / "small.png").string()});
    const std::string row = std::to_string(c.width) + "x" + std::to_string(c.height);
    ASSERT_EQ(r.status, 0) << row << ": " << r.errors;
    const auto small = test_support::ReadPng(m.Dir() / "small.png");
    ASSERT_TRUE(small) << row;
    // Adding 3 rounds up, so a partly filled block still gets a pixel: 6x5 becomes 2x2 and 1x1
    // stays 1x1.
    ASSERT_EQ(small->width, (c.width + 3) / 4) << row;
    ASSERT_EQ(small->height, (c.height + 3) / 4) << row;
    for (int ty = 0; ty < small->height; ++ty) {
      for (int tx = 0; tx < small->width; ++tx) {
        // The mean of the block's pixels that lie inside the picture, rounded.
        int sum[3] = {0, 0, 0}, n = 0;
        // The limits stop at the picture's edge, and n counts only real pixels. In the 6x5 picture
        // block (1, 1) holds just the pixels (4, 4) and (5, 4), so n is 2 and the red is (9 + 1) /
        // 2 = 5.
        for (int y = 4 * ty; y < std::min(c.height, 4 * ty + 4); ++y) {
          for (int x = 4 * tx; x < std::min(c.width, 4 * tx + 4); ++x) {
            const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * c.width + x) * 3];
            for (int k = 0; k < 3; ++k) sum[k] += p[k];
            ++n;
          }
        }
        for (int k = 0; k < 3; ++k) {
          // Adding n / 2 before dividing rounds halves up. A full block has eight blue pixels of
          // 255, and (2040 + 8) / 16 gives 128 where plain division would give 127.
          ASSERT_EQ(small->At(tx, ty)[k], (sum[k] + n / 2) / n)
              << row << " at " << tx << "," << ty << " channel " << k;
        }
      }
    }
  }
}

}  // namespace
