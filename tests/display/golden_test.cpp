// Whole renders as a user gets them: the program run headless in batch mode
// with --screenshot, the picture's pixels hashed and compared with the hash
// recorded when the picture was looked at and judged right. Any change to any
// pixel shows here and has to be justified (and the hash recorded anew).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/png_image.h"
#include "common/run_process.h"
#include "common/test_machine.h"
#include "test_scenes.h"

namespace {

namespace fs = std::filesystem;

// FNV-1a over the decoded RGB bytes, row by row.
std::uint64_t HashPixels(const std::vector<std::uint8_t>& rgb) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::uint8_t byte : rgb) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

template <std::size_t N>
std::string SceneFile(const std::string_view (&lines)[N]) {
  std::string text;
  for (const std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// Renders the scene file in a fresh directory with `threads` threads and
// returns the hash of the picture (0 when there is none).
std::uint64_t RenderedHash(const std::string& name, const std::string& contents,
                           const std::string& threads) {
  test_support::TestMachine dir;  // only for its fresh directory
  dir.WriteFile(name, contents);
  const fs::path png = dir.Dir() / "picture.png";
  const test_support::ProcessResult run =
      test_support::RunProcess(RETRORAY_EXECUTABLE,
                               {"--headless", "--threads", threads, "--dir", dir.Dir().string(),
                                "--screenshot", png.string(), name, "nogui"},
                               dir.Dir());
  EXPECT_EQ(run.status, 0) << name << ": " << run.output;
  const auto image = test_support::ReadPng(png);
  if (!image) {
    ADD_FAILURE() << name << ": no screenshot";
    return 0;
  }
  EXPECT_EQ(image->width, 640) << name;
  EXPECT_EQ(image->height, 480) << name;
  return HashPixels(image->rgb);
}

std::string ExampleScene(const char* name) {
  std::ifstream in(fs::path(RETRORAY_SOURCE_DIR) / "scenes" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Golden {
  const char* name;
  std::string contents;
  std::uint64_t hash;
};

void ExpectGoldens(const std::vector<Golden>& goldens) {
  for (const Golden& g : goldens) {
    for (const char* threads : {"1", "6"}) {
      const std::uint64_t hash = RenderedHash(g.name, g.contents, threads);
      EXPECT_EQ(hash, g.hash) << g.name << " with " << threads << " threads: picture hash 0x"
                              << std::hex << hash;
    }
  }
}

TEST(Golden, TestScenesRenderToTheirRecordedPictures) {
  ExpectGoldens({{"wall.scn", SceneFile(display_test::kWallAndSphere), 0xd70e9b8d999c4b6bull},
                 {"glass.scn", SceneFile(display_test::kGlassAndMirror), 0x3ba72c04131da50cull}});
}

// Example scenes that between them use every kind of object, textures, bumps,
// mirrors and transparency.
TEST(Golden, ExampleScenesRenderToTheirRecordedPictures) {
  ExpectGoldens({{"showcase.scn", ExampleScene("showcase.scn"), 0x54a3e2f725bfe046ull},
                 {"mirrors.scn", ExampleScene("mirrors.scn"), 0xd21c7e8e74120b84ull},
                 {"glass.scn", ExampleScene("glass.scn"), 0xc457955e972a7953ull},
                 {"textures.scn", ExampleScene("textures.scn"), 0x0cd53295438c40f9ull},
                 {"bumps.scn", ExampleScene("bumps.scn"), 0x8f69881d97fa3586ull}});
}

}  // namespace
