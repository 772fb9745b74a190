// The exported picture in the program itself: its rows against the full
// render's screen, its threads against one thread, and scenes whose values
// read as infinity traced by every renderer without undefined behaviour.
#include "display/picture_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "display/preview.h"
#include "display/render.h"
#include "display/vesa.h"
#include "display_machine.h"
#include "platform/rgb_expansion.h"
#include "test_scenes.h"

namespace {

using display_test::DisplayMachine;
using display_test::UseScene;

std::vector<std::uint8_t> Export(DisplayMachine& t, int width, int height, int samples,
                                 int threads) {
  const display::PictureRows picture({t.state.scene, t.state.tables, t.state.bumpMap},
                                     t.state.tables, t.state.camera, width, height, samples);
  std::vector<std::uint8_t> rgb;
  int expected = 0;
  display::RenderPictureRows(picture, threads, [&](int y, std::span<const std::uint8_t> row) {
    EXPECT_EQ(y, expected++);
    rgb.insert(rgb.end(), row.begin(), row.end());
    return true;
  });
  return rgb;
}

// The screen after the full render, widened as a screenshot widens it.
std::vector<std::uint8_t> RenderedScreen(DisplayMachine& t) {
  display::InitVesaDisplay(t.state.Screen());
  display::RenderPasses(t.state);
  const auto memory = t.pc.VideoMemory();
  std::vector<std::uint8_t> rgb;
  for (std::size_t i = 0; i < 640 * 480; ++i) {
    const unsigned packed = memory[2 * i] | (memory[2 * i + 1] << 8);
    rgb.push_back(platform::Expand5(packed >> 11));
    rgb.push_back(platform::Expand6((packed >> 5) & 63));
    rgb.push_back(platform::Expand5(packed & 31));
  }
  return rgb;
}

TEST(PictureExport, OneSampleAt640x480IsTheRenderAndThreadsChangeNothing) {
  for (const scene::Camera camera : {scene::Camera{}, scene::Camera{1.5f, 2, -3, 12, -20}}) {
    DisplayMachine t;
    t.state.camera = camera;
    UseScene(t.state, display_test::kGlassAndMirror);
    const auto exported = Export(t, 640, 480, 1, 1);
    EXPECT_TRUE(exported == RenderedScreen(t)) << "Xang " << camera.Xang;
    EXPECT_TRUE(exported == Export(t, 640, 480, 1, 6));
    // Any size and sample count gives the same picture on any number of threads.
    EXPECT_TRUE(Export(t, 203, 97, 3, 1) == Export(t, 203, 97, 3, 5));
  }
}

// Every float value of every kind read as an infinity of one sign or the
// other, or as both on one line.
std::vector<std::string> InfiniteScene(const char* a, const char* b) {
  const std::string v = std::string(" ") + a + " " + b + " " + a;
  const std::string surface[] = {"color 31 63 31",   "bumpity" + v,     "opacity" + v,
                                 "reflectivity" + v, "specularity" + v, "texture checker"};
  std::vector<std::string> lines;
  const auto block = [&](const std::string& header, std::vector<std::string> own, bool solid) {
    lines.push_back(header);
    lines.insert(lines.end(), own.begin(), own.end());
    if (solid) lines.insert(lines.end(), std::begin(surface), std::end(surface));
    lines.push_back("end");
  };
  block("sphere", {"position 0 0" + std::string(" ") + b, "radius" + v}, true);
  block("sphere", {"position 0 0 20", "radius 5"}, true);
  block("plane", {"normal" + v, "d 1e39"}, true);
  block("triangle", {"p1" + v, "p2 1 0 5", "p3 0 1 5"}, true);
  block("triangle", {"p1 0 0 5", "p2 1 0 5", "p3" + v}, true);
  block("box", {"p1" + v, "p2 1 1 1"}, true);
  block("cone", {"position 0 -4 20", "radius" + v, "height" + v}, true);
  block("cylinder", {"position" + v, "radius 2", "height" + v}, true);
  block("light", {"position" + v, "color 32 64 32"}, false);
  block("light", {"position 0 10 0", "color 32 64 32"}, false);
  return lines;
}

TEST(PictureExport, InfiniteValuesAnywhereStayDefined) {
  for (const auto& [a, b] : {std::pair{"1e39", "1e39"}, {"-1e39", "-1e39"}, {"1e39", "-1e39"}}) {
    const std::vector<std::string> lines = InfiniteScene(a, b);
    DisplayMachine t;
    t.state.sceneText.Clear();
    for (std::size_t i = 0; i < lines.size(); ++i)
      t.state.sceneText.SetLine(static_cast<int>(i), lines[i]);
    scene::BuildScene(t.state.sceneText, t.state.scene, t.state.machine.files);
    ASSERT_EQ(t.state.scene.counts.sphereCount, 2);
    EXPECT_TRUE(std::isinf(t.state.scene.spheres[1].radius)) << "read as infinity, not held finite";
    EXPECT_TRUE(std::isinf(t.state.scene.cones[1].height));
    EXPECT_EQ(t.state.scene.planes[1].d, 32767);
    // Every renderer traces it (the sanitizer build checks each step) and
    // keeps its rules on it. The preview fills its rectangle with grey-scale
    // indices (192 black .. 254 white) and touches nothing outside it.
    t.state.camera = scene::Camera{0, 0, 0, 3, 250};
    for (int offset = 0; offset < 320 * 200; ++offset) {
      console::WriteFrameBuffer(t.state.machine, static_cast<std::uint16_t>(offset), 7);
    }
    display::RenderPreview(t.state, 80, 50, 239, 149);
    const auto screen = t.pc.FrameBuffer();
    int outside = 0, notGrey = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const std::uint8_t pixel = screen[static_cast<std::size_t>(y * 320 + x)];
        if (x < 80 || x > 239 || y < 50 || y > 149) {
          outside += pixel != 7;
        } else {
          notGrey += pixel < 192 || pixel > 254;
        }
      }
    }
    EXPECT_EQ(outside, 0) << a << " " << b;
    EXPECT_EQ(notGrey, 0) << a << " " << b;
    // The export at the screen's size is the full render's screen, and the
    // same on any number of threads.
    const std::vector<std::uint8_t> exported = Export(t, 640, 480, 1, 4);
    EXPECT_TRUE(exported == RenderedScreen(t)) << a << " " << b;
    EXPECT_TRUE(Export(t, 64, 48, 2, 1) == Export(t, 64, 48, 2, 3)) << a << " " << b;
  }
}

}  // namespace

namespace {

// The share of the work done by row tells where the work lies: a picture
// whose top half shows nothing and whose bottom half shows mirrors, glass and
// four lights has done far less than half its work at its middle row; a wall
// lit the same everywhere, about half. The shares come from timing rays, so
// each is the middle of three measures: the machine's other work may upset
// any one of them.
TEST(PictureExport, WorkSharesFollowWhereTheTimeIsSpent) {
  constexpr std::string_view kLowMirrors[] = {"plane",
                                              "normal 0 1 0",
                                              "d -2",
                                              "reflectivity 0.6",
                                              "end",
                                              "sphere",
                                              "position -3 -1 9",
                                              "radius 1.5",
                                              "reflectivity 0.8",
                                              "end",
                                              "sphere",
                                              "position 3 -1 9",
                                              "radius 1.5",
                                              "opacity 0.4",
                                              "end",
                                              "light",
                                              "position 0 5 0",
                                              "end",
                                              "light",
                                              "position 5 5 5",
                                              "end",
                                              "light",
                                              "position -5 5 5",
                                              "end",
                                              "light",
                                              "position 0 1 20",
                                              "end"};
  constexpr std::string_view kWall[] = {"plane", "normal 0 0 -1",  "d -20", "end",
                                        "light", "position 0 0 0", "end"};
  const auto shareAtMiddle = [](DisplayMachine& t) {
    const display::PictureRows picture({t.state.scene, t.state.tables, t.state.bumpMap},
                                       t.state.tables, t.state.camera, 400, 300, 2);
    double middles[3];
    for (double& middle : middles) {
      const std::vector<double> shares = picture.WorkShares();
      EXPECT_EQ(shares.size(), 300u);
      EXPECT_DOUBLE_EQ(shares.back(), 1.0);
      for (std::size_t y = 1; y < shares.size(); ++y) EXPECT_GE(shares[y], shares[y - 1]) << y;
      middle = shares[149];
    }
    std::sort(std::begin(middles), std::end(middles));
    return middles[1];
  };
  DisplayMachine mirrors;
  UseScene(mirrors.state, kLowMirrors);
  EXPECT_LT(shareAtMiddle(mirrors), 0.3);
  DisplayMachine wall;
  UseScene(wall.state, kWall);
  EXPECT_NEAR(shareAtMiddle(wall), 0.5, 0.1);
}

}  // namespace
