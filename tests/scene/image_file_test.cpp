// LoadImageFile: the length field decides how much is copied, and nothing is
// ever written past the destination.
#include "scene/image_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/program_end.h"
#include "scene/scene.h"
#include "scene_files.h"

namespace scene {
namespace {

using testing::LookedIn;
using testing::SceneFolder;

// The file is written under a lower-case name and asked for in upper case, so the lookup must find
// it whatever the case. The 512 in the header counts bytes: 256 values of two bytes each.
TEST(LoadImageFile, CopiesTheDataAfterTheHeader) {
  SceneFolder folder;
  folder.WriteBsv("rtmouse.bsv", 512, std::vector<std::int16_t>(256, -2));
  CursorImage cursor{};
  LoadImageFile(folder.files, "RTMOUSE.BSV", ImageBytes(cursor));
  for (const std::int16_t v : cursor) ASSERT_EQ(v, -2);
}

TEST(LoadImageFile, NeverWritesPastTheBlockAndKeepsWhatItDoesNotReach) {
  struct Case {
    const char* what;
    std::uint16_t length;
    std::size_t valuesInFile;
    // Whole values expected to arrive: the smallest of the length field, the bytes in the file and
    // the 16 bytes of the block, halved and rounded down. Length 6 gives 3, and length 65535 with
    // 80 bytes in the file gives 8.
    std::size_t valuesCopied;
  };
  // A destination of 8 values, guarded by sentinels on both sides.
  const Case cases[] = {
      {"exact", 16, 8, 8},
      {"length smaller than the block", 6, 8, 3},
      {"odd length", 5, 8, 2},  // the fifth byte is the low byte of value 2
      {"length larger than the block", 65535, 40, 8},
      {"file shorter than its length", 16, 5, 5},
      {"no data", 0, 4, 0},
  };
  for (const auto& c : cases) {
    SceneFolder folder;
    std::vector<std::int16_t> values(c.valuesInFile);
    // Each value differs from its neighbours (0x0101, 0x0202, ...), so a copy that starts or lands
    // one value off shows.
    for (std::size_t i = 0; i < values.size(); ++i)
      values[i] = static_cast<std::int16_t>(0x0101 * (i + 1));
    folder.WriteBsv("img.bsv", c.length, values);
    std::array<std::int16_t, 12> block;
    block.fill(-1);
    // The span counts bytes, not values: skipping 4 and taking 16 leaves values 0, 1, 10 and 11 as
    // guards.
    LoadImageFile(folder.files, "img.bsv", ImageBytes(block).subspan(4, 16));
    for (std::size_t i = 0; i < block.size(); ++i) {
      const bool inside = i >= 2 && i < 10;
      // For i below 2 this wraps to a huge number, so k may only be used after `inside` has been
      // tested.
      const std::size_t k = i - 2;
      std::int16_t expected = -1;
      if (inside && k < c.valuesCopied) expected = values[k];
      // Length 5 copies 01 01 02 02 03. The last byte replaces only the low half of a value that
      // was -1 (0xFFFF), which leaves 0xFF03.
      if (inside && c.length == 5 && k == 2) expected = static_cast<std::int16_t>(0xFF03);
      EXPECT_EQ(block[i], expected) << c.what << " value " << i;
    }
  }
}

TEST(LoadImageFile, AFileShorterThanItsHeaderCopiesNothing) {
  SceneFolder folder;
  // The explicit size keeps the zero bytes, at the first of which a plain literal would end.
  folder.WriteFile("cut.bsv", std::string("\xfd\x00\x00", 3));
  BumpMap bump;
  bump.fill(5);
  LoadImageFile(folder.files, "cut.bsv", ImageBytes(bump));
  EXPECT_EQ(bump.front(), 5);
  EXPECT_EQ(bump.back(), 5);
}

TEST(LoadImageFile, FindsTheFixedImagesInTheDataFolder) {
  SceneFolder folder;
  {
    // The inner block closes the stream, so that the bytes are on disk before the load reads them.
    std::ofstream out(folder.DataDir() / "raybump.bsv", std::ios::binary);
    const auto header = bsv::MakeHeader(2);
    out.write(reinterpret_cast<const char*>(header.data()), header.size());
    // Low byte first, 28 00 is 0x0028, the 40 expected below.
    out.write("\x28\x00", 2);
  }
  BumpMap bump{};
  LoadImageFile(folder.files, "raybump.bsv", ImageBytes(bump));
  EXPECT_EQ(bump[0], 40);
}

TEST(LoadImageFile, AMissingFileEndsTheProgram) {
  SceneFolder folder;
  BumpMap bump{};
  ::testing::internal::CaptureStderr();
  // Stays -1 if the load returns without throwing, so that the status check fails then too.
  int status = -1;
  try {
    LoadImageFile(folder.files, "raybump.bsv", ImageBytes(bump));
  } catch (const platform::ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "File not found: raybump.bsv\nretroray: looked in: " + LookedIn(folder) + "\n");
  EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace scene
