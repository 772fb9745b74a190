// The program's pictures on every lane path its camera rays can take
// (RETRORAY_LANES 1, 4 and 8): the batch render's screenshot with one thread
// and with several, and a deep export with several rays a pixel, of every
// example scene and the benchmark scene, byte for byte the one-ray path's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/run_process.h"
#include "common/test_machine.h"
#include "tracer/packet_hit.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Scenes() {
  std::vector<fs::path> scenes;
  for (const auto& entry : fs::directory_iterator(fs::path(RETRORAY_SOURCE_DIR) / "scenes")) {
    if (entry.path().extension() == ".scn") scenes.push_back(entry.path());
  }
  std::sort(scenes.begin(), scenes.end());
  scenes.push_back(fs::path(RETRORAY_SOURCE_DIR) / "bench" / "bench256.scn");
  return scenes;
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The picture the program makes of `scene` with `args` and RETRORAY_LANES
// set to `lanes`: the bytes of its PNG.
std::string Picture(const fs::path& scene, const std::string& lanes,
                    const std::vector<std::string>& args) {
  test_support::TestMachine dir;  // only for its fresh directory
  const fs::path png = dir.Dir() / "picture.png";
  std::vector<std::string> all = {"--headless", "--dir", scene.parent_path().string()};
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& a : all) {
    if (a == "OUT") a = png.string();
  }
  all.push_back(scene.filename().string());
  if (std::find(args.begin(), args.end(), "--screenshot") != args.end()) all.push_back("nogui");
  test_support::ProcessOptions options;
  options.environment = {"RETRORAY_LANES=" + lanes};
  const test_support::ProcessResult run =
      test_support::RunProcess(RETRORAY_EXECUTABLE, all, dir.Dir(), options);
  EXPECT_EQ(run.status, 0) << scene << ": " << run.output;
  return FileBytes(png);
}

TEST(LanePaths, EveryPictureIsTheOneRayPathsByteForByte) {
  // Eight lanes only where the processor has AVX2 (elsewhere the program
  // takes four, which the run with 4 covers).
  std::vector<std::string> paths = {"4"};
  if (tracer::CanRunLanes(tracer::LanePath::kEight)) paths.push_back("8");
  const std::vector<std::vector<std::string>> runs = {
      {"--threads", "1", "--screenshot", "OUT"},
      {"--threads", "5", "--screenshot", "OUT"},
      {"--threads", "3", "--export", "OUT", "--size", "97x61", "--samples", "3", "--depth", "48"},
  };
  for (const fs::path& scene : Scenes()) {
    for (const auto& args : runs) {
      const std::string want = Picture(scene, "1", args);
      ASSERT_GT(want.size(), 100u) << scene;
      for (const std::string& lanes : paths) {
        EXPECT_TRUE(Picture(scene, lanes, args) == want)
            << scene.filename() << " with " << lanes << " lanes, " << args[1] << " threads, "
            << args[2];
      }
    }
  }
}

}  // namespace
