// The fuzz corpus as a regression test: every stored input of each target
// (fuzz/corpus/<target>/) runs once through the target function, as the fuzzer
// ran it. A crash found by fuzzing is kept there once it is fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace {

using Target = int (*)(const std::uint8_t*, std::size_t);

std::vector<std::filesystem::path> CorpusFiles(std::string_view target) {
  const std::filesystem::path dir =
      std::filesystem::path(RETRORAY_SOURCE_DIR) / "fuzz" / "corpus" / target;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void RunCorpus(std::string_view target, Target run) {
  const auto files = CorpusFiles(target);
  ASSERT_FALSE(files.empty()) << "no corpus for " << target;
  for (const auto& file : files) {
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    try {
      run(bytes.data(), bytes.size());
    } catch (const fuzz::CheckFailed& e) {
      ADD_FAILURE() << file.filename() << ": " << e.what();
    }
  }
}

TEST(FuzzCorpus, SceneText) { RunCorpus("scene_text", fuzz::FuzzSceneText); }
TEST(FuzzCorpus, ImageFile) { RunCorpus("image_file", fuzz::FuzzImageFile); }
TEST(FuzzCorpus, SceneFile) { RunCorpus("scene_file", fuzz::FuzzSceneFile); }
TEST(FuzzCorpus, Editor) { RunCorpus("editor", fuzz::FuzzEditor); }
TEST(FuzzCorpus, InputScript) { RunCorpus("input_script", fuzz::FuzzInputScript); }
TEST(FuzzCorpus, Bsvtool) { RunCorpus("bsvtool", fuzz::FuzzBsvtool); }

}  // namespace
