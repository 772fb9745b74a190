// The committed gallery (docs/gallery) is what the built program renders
// now: the gallery script run afresh gives the same pictures, thumbnails,
// page and turntable, so a change to a picture cannot leave the gallery
// stale unnoticed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "common/png_image.h"
#include "common/run_process.h"
#include "common/test_machine.h"
#include "common/webp_frames.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> FileNames(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Gallery, CommittedPicturesAreWhatTheProgramRendersNow) {
  test_support::TestMachine m;
  const fs::path committed = fs::path(RETRORAY_SOURCE_DIR) / "docs" / "gallery";
  const fs::path fresh = m.Dir() / "gallery";
  const test_support::ProcessResult run = test_support::RunProcess(
      "/bin/sh",
      {fs::path(RETRORAY_SOURCE_DIR) / "tools" / "gallery.sh", RETRORAY_BINARY_DIR, fresh.string()},
      m.Dir());
  ASSERT_EQ(run.status, 0) << run.output;
  const char* const remedy = " differs from what the program renders now: run make gallery";

  // A picture and a thumbnail for every example scene, and nothing else.
  std::set<std::string> expected = {"README.md", "showcase-turntable.webp"};
  for (const auto& entry : fs::directory_iterator(fs::path(RETRORAY_SOURCE_DIR) / "scenes")) {
    if (entry.path().extension() != ".scn") continue;
    expected.insert(entry.path().stem().string() + ".png");
    expected.insert(entry.path().stem().string() + "-small.png");
  }
  EXPECT_EQ(FileNames(fresh), expected);
  EXPECT_EQ(FileNames(committed), expected) << "docs/gallery" << remedy;

  EXPECT_EQ(ReadText(committed / "README.md"), ReadText(fresh / "README.md"))
      << "README.md" << remedy;
  // Compared as pictures, so that another build of the PNG library, which may
  // pack the same pixels into other bytes, does not count as a change.
  for (const std::string& name : expected) {
    if (name == "README.md" || name.ends_with(".webp")) continue;
    const auto now = test_support::ReadPng(fresh / name),
               kept = test_support::ReadPng(committed / name);
    ASSERT_TRUE(now) << name;
    ASSERT_TRUE(kept) << name << remedy;
    const bool full = name.find("-small") == std::string::npos;
    EXPECT_EQ(now->width, full ? 640 : 160) << name;
    EXPECT_EQ(now->height, full ? 480 : 120) << name;
    EXPECT_TRUE(kept->width == now->width && kept->height == now->height && kept->rgb == now->rgb)
        << name << remedy;
  }
  // The turntable frame by frame, decoded for the same reason.
  const auto now = test_support::ReadWebpAnimation(fresh / "showcase-turntable.webp"),
             kept = test_support::ReadWebpAnimation(committed / "showcase-turntable.webp");
  ASSERT_TRUE(now);
  ASSERT_TRUE(kept) << "showcase-turntable.webp" << remedy;
  EXPECT_EQ(now->width, 256);
  EXPECT_EQ(now->height, 192);
  EXPECT_EQ(now->frames.size(), 32u);
  EXPECT_TRUE(kept->width == now->width && kept->height == now->height &&
              kept->frames == now->frames && kept->endTimes == now->endTimes)
      << "showcase-turntable.webp" << remedy;
}

}  // namespace
