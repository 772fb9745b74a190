// The grey preview in the VGA frame buffer: its grey indices, the rectangle it
// fills, a key stopping it, and the parallel picture against the serial one.
#include "display/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "display/camera.h"
#include "display/palette.h"
#include "display_machine.h"
#include "test_scenes.h"

namespace {

using display_test::DisplayMachine;
using display_test::UseScene;

// The editor's preview window.
constexpr std::int16_t kX1 = 80, kY1 = 50, kX2 = 239, kY2 = 149;

// Presses a key at the chosen keyboard poll (counted from 1).
class KeyAtPoll final : public platform::Host {
 public:
  KeyAtPoll(platform::EmulatedPc& pc, int poll) : pc_(pc), poll_(poll) {}
  void Pump() override {
    // The count rises before the comparison, so the key is pushed once at most, and a poll number
    // of 0 means no key.
    if (++polls_ == poll_) pc_.PushKey('k');
  }
  void Idle() override {}

 private:
  platform::EmulatedPc& pc_;
  int poll_;
  int polls_ = 0;
};

// Index 7 lies outside the preview's greys, 192 to 254, so a pixel still holding it was not drawn.
void FillFrameBuffer(DisplayMachine& t, std::uint8_t index) {
  for (int offset = 0; offset < 320 * 200; ++offset) {
    console::WriteFrameBuffer(t.state.machine, static_cast<std::uint16_t>(offset), index);
  }
}

// Both ends belong to the window, which makes it 160 by 100 pixels.
bool InWindow(int x, int y) { return x >= kX1 && x <= kX2 && y >= kY1 && y <= kY2; }

TEST(Preview, GreyIndexAveragesTheChannelsOnOneScale) {
  struct Case {
    tracer::RayColor colour;
    int index;
  };
  // The cases agree with doubling red and blue to green's six-bit scale, adding the three and
  // dividing by 3, rounded down. Full red gives 62 / 3 = 20, so 192 + 20 = 212; white gives 187 /
  // 3 = 62, so 254 and not 255.
  const Case cases[] = {{{0, 0, 0}, 192},  {{31, 63, 31}, 254}, {{1, 0, 0}, 192},
                        {{2, 0, 0}, 193},  {{0, 3, 0}, 193},    {{0, 0, 2}, 193},
                        {{31, 0, 0}, 212}, {{16, 32, 16}, 224}};
  for (const Case& c : cases) {
    EXPECT_EQ(display::PreviewGreyIndex(c.colour), c.index)
        << c.colour.red << "," << c.colour.green << "," << c.colour.blue;
  }
}

TEST(Preview, CornerRaysOfTheEditorWindow) {
  display_test::DisplayMachine t;
  const display::CameraBasis ahead = display::LookUpCameraBasis(t.state.tables, scene::Camera{});
  // The steps are made from the distances between the outer pixels, 159 and 99, not from the pixel
  // counts 160 and 100.
  const display::PassSteps steps = display::PreviewSteps(kX2 - kX1, kY2 - kY1);
  const tracer::Vec3 topLeft = display::CameraRayDirection(ahead, steps.u0, steps.v0);
  EXPECT_EQ(topLeft.x, -1.0f);
  EXPECT_EQ(topLeft.y, 99.0f / 159.0f);
  EXPECT_EQ(topLeft.z, 1.0f);
  float u = steps.u0;
  // From the first column to the last there are 159 additions. Their rounding adds up, so the far
  // corner gets a tolerance while the first corner must be exact.
  for (int x = kX1; x < kX2; ++x) u += steps.du;
  float v = steps.v0;
  for (int y = kY1; y < kY2; ++y) v += steps.dv;
  const tracer::Vec3 bottomRight = display::CameraRayDirection(ahead, u, v);
  EXPECT_NEAR(bottomRight.x, 1.0f, 1e-5f);
  EXPECT_NEAR(bottomRight.y, -99.0f / 159.0f, 1e-5f);
  EXPECT_EQ(bottomRight.z, 1.0f);
}

TEST(Preview, FillsOnlyItsRectangleAndLeavesTheRestOfTheDisplay) {
  DisplayMachine t;
  display::SetGreyRamp(t.state.machine);
  const platform::DacTable paletteBefore = t.pc.Dac();
  FillFrameBuffer(t, 7);
  // Clearing here, after the set-up, leaves only the preview's own BIOS calls to be counted.
  t.pc.ClearBiosCalls();
  display::RenderPreview(t.state, kX1, kY1, kX2, kY2);  // an empty scene: all black
  const auto fb = t.pc.FrameBuffer();
  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Black is the bottom of the grey ramp, index 192, not index 0.
      const int want = InWindow(x, y) ? 192 : 7;
      // Every wrong pixel is counted, but only the first four are reported one by one.
      if (fb[y * 320 + x] != want && ++wrong < 5) ADD_FAILURE() << "pixel " << x << "," << y;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(t.pc.Dac(), paletteBefore);
  EXPECT_EQ(t.pc.BiosCallTotal(), 0);
  // The recorded screen size must stay that of the whole display, not become the window's 160 by
  // 100.
  EXPECT_EQ(t.state.screen.ScreenWidth, 320);
  EXPECT_EQ(t.state.screen.ScreenHeight, 200);
}

TEST(Preview, KeyStopsItAfterTheCurrentPixel) {
  for (const int threads : {1, 4}) {
    DisplayMachine t;
    t.state.threads = threads;
    FillFrameBuffer(t, 7);
    // The preview polls once a pixel and a row has 160, so poll 165 = 160 + 5. That pixel is still
    // drawn before the stop.
    KeyAtPoll user(t.pc, 165);  // the fifth pixel of the second row
    t.pc.SetHost(&user);
    display::RenderPreview(t.state, kX1, kY1, kX2, kY2);
    // The preview has to take the key out of the queue, or whoever reads the keyboard next would
    // get it.
    EXPECT_TRUE(t.pc.KeyQueueEmpty());
    const auto fb = t.pc.FrameBuffer();
    for (int x = kX1; x <= kX2; ++x) EXPECT_EQ(fb[kY1 * 320 + x], 192) << "x " << x;
    // The same cut is required with four threads: pixels traced ahead of the stop must not reach
    // the screen.
    for (int x = kX1; x <= kX2; ++x) {
      EXPECT_EQ(fb[(kY1 + 1) * 320 + x], x < kX1 + 5 ? 192 : 7)
          << "x " << x << " threads " << threads;
    }
    EXPECT_EQ(fb[(kY1 + 2) * 320 + kX1], 7);
  }
}

TEST(Preview, RectangleWithoutWidthDrawsNothing) {
  DisplayMachine t;
  FillFrameBuffer(t, 7);
  // Equal left and right edges count as no width here, although a window's last column is normally
  // drawn. The second call has its edges reversed.
  display::RenderPreview(t.state, 100, 50, 100, 60);
  display::RenderPreview(t.state, 100, 50, 90, 60);
  const auto fb = t.pc.FrameBuffer();
  EXPECT_TRUE(std::all_of(fb.begin(), fb.end(), [](std::uint8_t b) { return b == 7; }));
}

// Each call builds its own machine, so no picture carries over to the next, and the frame buffer
// is copied out before that machine goes away.
template <std::size_t N>
std::vector<std::uint8_t> PreviewWith(const std::string_view (&scene)[N], int threads,
                                      int keyAtPoll) {
  DisplayMachine t;
  t.state.threads = threads;
  t.state.camera = scene::Camera{-1, 1, -2, 5, 250};
  UseScene(t.state, scene);
  KeyAtPoll user(t.pc, keyAtPoll);
  t.pc.SetHost(&user);
  display::RenderPreview(t.state, kX1, kY1, kX2, kY2);
  const auto fb = t.pc.FrameBuffer();
  return {fb.begin(), fb.end()};
}

TEST(Preview, ParallelPreviewIsTheSerialPreview) {
  // With 160 polls a row, 56 rows take 8960, so poll 9000 falls on the 40th pixel of the 57th row.
  // The parallel runs must stop at that very pixel to match.
  for (const int key : {0, 9000}) {  // no key; a key two thirds of the way down
    const auto serialA = PreviewWith(display_test::kWallAndSphere, 1, key);
    const auto serialB = PreviewWith(display_test::kGlassAndMirror, 1, key);
    // The scenes show more than one grey.
    EXPECT_GT(std::count_if(serialB.begin(), serialB.end(), [](std::uint8_t b) { return b > 200; }),
              100);
    for (const int threads : {2, 7}) {
      EXPECT_TRUE(serialA == PreviewWith(display_test::kWallAndSphere, threads, key))
          << "threads " << threads << " key " << key;
      EXPECT_TRUE(serialB == PreviewWith(display_test::kGlassAndMirror, threads, key))
          << "threads " << threads << " key " << key;
    }
  }
}

}  // namespace
