// The progressive render on the emulated VESA screen: the pass sequence, which
// blocks are traced and which read back, the bank window, keys during a pass,
// the state after the render, and the parallel picture against the serial one.
#include "display/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display/palette.h"
#include "display/vesa.h"
#include "display_machine.h"
#include "platform/vga_palette.h"
#include "test_scenes.h"

namespace {

using display_test::DisplayMachine;
using display_test::UseScene;

constexpr int kPasses[] = {32, 16, 8, 4, 2, 1};

// Stands for a user: presses a key at chosen keyboard polls of the render
// (counted from 1), and one whenever the program waits for a key.
class KeyPresser final : public platform::Host {
 public:
  explicit KeyPresser(platform::EmulatedPc& pc, std::vector<int> pressAtPoll = {},
                      bool extended = false)
      : pc_(pc), pressAtPoll_(std::move(pressAtPoll)), extended_(extended) {}
  void Pump() override {
    ++polls;
    if (std::find(pressAtPoll_.begin(), pressAtPoll_.end(), polls) != pressAtPoll_.end()) Press();
  }
  void Idle() override {
    ++waits;
    Press();
  }
  int polls = 0;
  int waits = 0;

 private:
  void Press() {
    if (extended_) {
      pc_.PushExtendedKey(platform::scan::kDown);
    } else {
      pc_.PushKey(' ');
    }
  }
  platform::EmulatedPc& pc_;
  std::vector<int> pressAtPoll_;
  bool extended_;
};

std::vector<std::uint8_t> Screen(const DisplayMachine& t) {
  const auto memory = t.pc.VideoMemory();
  return {memory.begin(), memory.begin() + 640 * 480 * 2};
}

std::uint16_t PixelAt(const DisplayMachine& t, int x, int y) {
  const auto memory = t.pc.VideoMemory();
  const std::size_t offset = static_cast<std::size_t>(y * 640 + x) * 2;
  return static_cast<std::uint16_t>(memory[offset] | (memory[offset + 1] << 8));
}

void FillScreen(DisplayMachine& t, std::uint16_t packed) {
  for (std::uint32_t offset = 0; offset < 640 * 480 * 2; offset += 2) {
    display::WritePixel565(t.state.Screen(), offset, packed);
  }
}

TEST(Render, PassesTraceEachPixelExactlyOnceAndReadBackTheCoarserGrid) {
  for (const int threads : {1, 4}) {
    DisplayMachine t;
    t.state.threads = threads;
    UseScene(t.state, display_test::kWallAndSphere);
    display::InitVesaDisplay(t.state.Screen());
    int traced = 0;
    for (const int b : kPasses) {
      const display::PassStats stats = display::RenderPass(t.state, static_cast<std::int16_t>(b));
      const int blocks = (640 / b) * (480 / b);
      const int onCoarserGrid = b == 32 ? 0 : blocks / 4;
      EXPECT_EQ(stats.tracedBlocks, blocks - onCoarserGrid) << "block " << b << ", " << threads;
      EXPECT_EQ(stats.readBackBlocks, onCoarserGrid) << "block " << b << ", " << threads;
      EXPECT_FALSE(stats.cutShort);
      traced += stats.tracedBlocks;
    }
    EXPECT_EQ(traced, 640 * 480) << "threads " << threads;
  }
  DisplayMachine t;
  display::InitVesaDisplay(t.state.Screen());
  EXPECT_EQ(display::RenderPasses(t.state), 640 * 480);
}

TEST(Render, BlocksOnTheCoarserGridTakeTheirColourFromTheScreen) {
  for (const int threads : {1, 3}) {
    DisplayMachine t;
    t.state.threads = threads;
    display::InitVesaDisplay(t.state.Screen());  // an empty scene: every traced block is black
    constexpr std::uint16_t kMarker = 0x1234;
    FillScreen(t, kMarker);
    display::RenderPass(t.state, 16);
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const bool onGrid = (x / 16 * 16) % 32 == 0 && (y / 16 * 16) % 32 == 0;
        if (PixelAt(t, x, y) != (onGrid ? kMarker : 0) && ++wrong < 5) {
          ADD_FAILURE() << "pixel " << x << "," << y << " threads " << threads;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Render, EdgeBlocksAreClippedToTheScreen) {
  DisplayMachine t;
  display::InitVesaDisplay(t.state.Screen());
  // A 100x75 screen: neither side is a multiple of 32.
  t.state.screen = display::ScreenSize{100, 75, 99, 74};
  constexpr std::uint16_t kMarker = 0x1234;
  FillScreen(t, kMarker);
  const display::PassStats stats = display::RenderPass(t.state, 32);
  EXPECT_EQ(stats.tracedBlocks, 4 * 3);
  const auto memory = t.pc.VideoMemory();
  const auto written = static_cast<std::ptrdiff_t>(100 * 75 * 2);
  EXPECT_TRUE(
      std::all_of(memory.begin(), memory.begin() + written, [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(memory[written], 0x34);
  EXPECT_EQ(memory[written + 1], 0x12);
}

// The window moves exactly where consecutive pixel accesses of the render
// (the read of a block's top-left pixel, then the block's pixels row by row)
// cross into another 64 KB bank.
int ExpectedWindowMoves() {
  int moves = 0;
  std::uint32_t bank = 0;  // the mode set shows bank 0
  const auto touch = [&](int x, int y) {
    const std::uint32_t b = static_cast<std::uint32_t>((y * 640 + x) * 2) / 65536;
    if (b != bank) ++moves;
    bank = b;
  };
  for (const int b : kPasses) {
    for (int y = 0; y < 480; y += b) {
      for (int x = 0; x < 640; x += b) {
        if (b != 32 && x % (2 * b) == 0 && y % (2 * b) == 0) touch(x, y);
        for (int py = y; py < y + b; ++py) {
          for (int px = x; px < x + b; ++px) touch(px, py);
        }
      }
    }
  }
  return moves;
}

TEST(Render, WindowMovesOnlyWhereTheOffsetCrossesABank) {
  const int expected = ExpectedWindowMoves();
  for (const int threads : {1, 4}) {
    DisplayMachine t;
    t.state.threads = threads;
    display::InitVesaDisplay(t.state.Screen());
    t.pc.ClearBiosCalls();
    display::RenderPasses(t.state);
    EXPECT_EQ(t.pc.BiosCallCount(0x4F05), expected) << "threads " << threads;
    EXPECT_EQ(t.pc.BiosCallTotal(), expected) << "threads " << threads;
  }
}

TEST(Render, KeyEndsOnlyThePassItCameIn) {
  for (const bool extended : {false, true}) {
    DisplayMachine t;
    UseScene(t.state, display_test::kWallAndSphere);
    display::InitVesaDisplay(t.state.Screen());
    if (extended) {
      t.pc.PushExtendedKey(platform::scan::kDown);
    } else {
      t.pc.PushKey('x');
    }
    const display::PassStats first = display::RenderPass(t.state, 32);
    EXPECT_TRUE(first.cutShort);
    EXPECT_EQ(first.tracedBlocks, 1);
    EXPECT_TRUE(t.pc.KeyQueueEmpty()) << "the whole key is taken, extended " << extended;
    // Only the first block was drawn; the rest keeps the black of the mode set.
    const std::uint16_t corner = PixelAt(t, 0, 0);
    EXPECT_NE(corner, 0);
    EXPECT_EQ(PixelAt(t, 31, 31), corner);
    EXPECT_EQ(PixelAt(t, 32, 0), 0);
    EXPECT_EQ(PixelAt(t, 0, 32), 0);
    // The next pass runs whole; its blocks on the 32 grid copy what the
    // screen shows, black where the cut pass never came.
    const display::PassStats second = display::RenderPass(t.state, 16);
    EXPECT_FALSE(second.cutShort);
    EXPECT_EQ(second.tracedBlocks, 900);
    EXPECT_EQ(PixelAt(t, 0, 0), corner);
    EXPECT_EQ(PixelAt(t, 64, 64), 0);
    EXPECT_NE(PixelAt(t, 16, 0), 0);
  }
}

// Polls before the last pass: one per block of the five coarser passes.
constexpr int kPollsBeforeLastPass = 300 + 1200 + 4800 + 19200 + 76800;

TEST(Render, KeyInTheLastPassEndsItAndOneMoreKeyLeavesThePicture) {
  DisplayMachine t;
  UseScene(t.state, display_test::kWallAndSphere);
  KeyPresser user(t.pc, {kPollsBeforeLastPass + 5});
  display::InitVesaDisplay(t.state.Screen());
  std::vector<std::uint8_t> shown;
  // The picture as it stands when the render waits for the key.
  class Watcher final : public platform::Host {
   public:
    Watcher(KeyPresser& user, DisplayMachine& t, std::vector<std::uint8_t>& shown)
        : user_(user), t_(t), shown_(shown) {}
    void Pump() override { user_.Pump(); }
    void Idle() override {
      if (shown_.empty()) shown_ = Screen(t_);
      user_.Idle();
    }

   private:
    KeyPresser& user_;
    DisplayMachine& t_;
    std::vector<std::uint8_t>& shown_;
  } watcher(user, t, shown);
  t.pc.SetHost(&watcher);
  display::RenderPicture(t.state);
  EXPECT_EQ(user.waits, 1);
  EXPECT_EQ(user.polls, kPollsBeforeLastPass + 5);  // the wait idles instead of pumping

  // Against the picture the uninterrupted render ends with: the key leaves
  // the first five pixels of the top row done by the last pass, and every
  // other pixel in the colour of its 2 x 2 block's top-left pixel, which no
  // finer pass changes.
  DisplayMachine whole;
  UseScene(whole.state, display_test::kWallAndSphere);
  display::InitVesaDisplay(whole.state.Screen());
  display::RenderPasses(whole.state);
  ASSERT_EQ(shown.size(), 640u * 480u * 2u);
  const auto pixel = [&](int x, int y) {
    const std::size_t offset = static_cast<std::size_t>(y * 640 + x) * 2;
    return shown[offset] | (shown[offset + 1] << 8);
  };
  int wrong = 0, finer = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool done = y == 0 && x < 5;
      const int want = done ? PixelAt(whole, x, y) : PixelAt(whole, x & ~1, y & ~1);
      finer += PixelAt(whole, x, y) != PixelAt(whole, x & ~1, y & ~1);
      if (pixel(x, y) != want && ++wrong < 5) ADD_FAILURE() << "pixel " << x << "," << y;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(finer, 1000) << "the last pass changes the picture, so a missed cut would show";
}

TEST(Render, RenderLeavesTheVgaModeWithTheGreyRampAndItsSize) {
  DisplayMachine t;
  KeyPresser user(t.pc);
  t.pc.SetHost(&user);
  // Something else in the ramp entries and the sizes beforehand.
  display::SetPaletteRamp(t.state.machine, 192, 63, 0, 0, 255, 0, 0, 63);
  display::InitVesaDisplay(t.state.Screen());
  t.pc.ClearBiosCalls();
  display::RenderPicture(t.state);
  EXPECT_EQ(user.waits, 1);
  EXPECT_EQ(t.pc.Mode(), platform::VideoMode::kVga13);
  EXPECT_EQ(t.pc.BiosCallCount(0x0013), 2);  // the BIOS switch, then the console's
  EXPECT_EQ(t.state.screen.ScreenWidth, 320);
  EXPECT_EQ(t.state.screen.ScreenHeight, 200);
  EXPECT_EQ(t.state.screen.ScreenMaxX, 319);
  EXPECT_EQ(t.state.screen.ScreenMaxY, 199);
  const platform::DacTable& dac = t.pc.Dac();
  const platform::DacTable& standard = platform::StandardVgaPalette();
  for (int i = 0; i < 192; ++i) EXPECT_EQ(dac[i], standard[i]) << "index " << i;
  EXPECT_EQ(dac[192], (platform::DacColor{1, 1, 1}));
  EXPECT_EQ(dac[223], (platform::DacColor{32, 32, 32}));
  EXPECT_EQ(dac[224], (platform::DacColor{32, 32, 32}));
  EXPECT_EQ(dac[255], (platform::DacColor{63, 63, 63}));
}

// The serial order against the pool, on whole renders and on renders cut by
// keys at the same polls.
template <std::size_t N>
std::vector<std::uint8_t> RenderWith(const std::string_view (&scene)[N], int threads,
                                     std::vector<int> keysAtPoll, std::int16_t xang = 0,
                                     std::int16_t yang = 0) {
  DisplayMachine t;
  t.state.threads = threads;
  t.state.camera = scene::Camera{1.5f, 2, -3, xang, yang};
  UseScene(t.state, scene);
  KeyPresser user(t.pc, std::move(keysAtPoll));
  t.pc.SetHost(&user);
  display::InitVesaDisplay(t.state.Screen());
  display::RenderPasses(t.state);
  return Screen(t);
}

TEST(Render, ParallelPictureIsTheSerialPictureBitForBit) {
  struct Case {
    std::vector<int> keys;
    std::int16_t xang, yang;
  };
  const Case cases[] = {{{}, 0, 0}, {{}, 12, -20}, {{7, 400, 2000, 90000}, 250, 3}};
  for (const Case& c : cases) {
    const auto serialA = RenderWith(display_test::kWallAndSphere, 1, c.keys, c.xang, c.yang);
    const auto serialB = RenderWith(display_test::kGlassAndMirror, 1, c.keys, c.xang, c.yang);
    for (const int threads : {2, 5, 8}) {
      EXPECT_TRUE(serialA ==
                  RenderWith(display_test::kWallAndSphere, threads, c.keys, c.xang, c.yang))
          << "wall and sphere, threads " << threads << ", " << c.keys.size() << " keys";
      EXPECT_TRUE(serialB ==
                  RenderWith(display_test::kGlassAndMirror, threads, c.keys, c.xang, c.yang))
          << "glass and mirror, threads " << threads << ", " << c.keys.size() << " keys";
    }
  }
}

}  // namespace
