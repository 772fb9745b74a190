// What the renderers hand the emulated PC, pinned down: every video BIOS call
// of a whole render (mode sets, every window move, in order, with all their
// registers) and the screen it leaves, and the frame buffer a preview leaves,
// each hashed and compared with the hash recorded from the renderer as it was
// first judged right. A change to how pixels reach the window (spans, word
// reads) or to how the rays are traced ahead must leave all of them as they are.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "display/preview.h"
#include "display/render.h"
#include "display/vesa.h"
#include "display_machine.h"
#include "test_scenes.h"

namespace {

using display_test::DisplayMachine;
using display_test::UseScene;

// FNV-1a, fed 16-bit values low byte first.
struct Fnv {
  std::uint64_t hash = 14695981039346656037ull;
  void Byte(std::uint8_t b) {
    hash ^= b;
    hash *= 1099511628211ull;
  }
  void Word(std::uint16_t w) {
    Byte(static_cast<std::uint8_t>(w & 0xFF));
    Byte(static_cast<std::uint8_t>(w >> 8));
  }
  void Bytes(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) Byte(b);
  }
};

std::uint64_t HashCalls(const std::vector<platform::BiosCall>& calls) {
  Fnv f;
  for (const platform::BiosCall& c : calls) {
    for (const std::uint16_t r : {c.in.ax, c.in.bx, c.in.cx, c.in.dx, c.in.bp, c.in.si, c.in.di,
                                  c.in.flags, c.in.ds, c.in.es}) {
      f.Word(r);
    }
    f.Byte(c.loadSegments ? 1 : 0);
  }
  return f.hash;
}

// A user who presses a key at the chosen keyboard polls (counted from 1) and
// whenever the program waits for one.
class User final : public platform::Host {
 public:
  User(platform::EmulatedPc& pc, std::vector<int> keysAtPoll)
      : pc_(pc), keysAtPoll_(std::move(keysAtPoll)) {}
  void Pump() override {
    ++polls_;
    for (const int p : keysAtPoll_) {
      if (p == polls_) pc_.PushKey(' ');
    }
  }
  void Idle() override { pc_.PushKey(' '); }

 private:
  platform::EmulatedPc& pc_;
  std::vector<int> keysAtPoll_;
  int polls_ = 0;
};

struct Logged {
  std::uint64_t calls = 0;
  std::uint64_t screen = 0;  // video memory as the last pass left it
  std::size_t callCount = 0;
};

// InitVesaDisplay and RenderPicture, as the batch mode and the Render button
// run them, with the keys at the given polls.
template <std::size_t N>
Logged LogRender(const std::string_view (&scene)[N], int threads, std::vector<int> keysAtPoll,
                 scene::Camera camera) {
  DisplayMachine t;
  t.state.threads = threads;
  t.state.camera = camera;
  UseScene(t.state, scene);
  User user(t.pc, std::move(keysAtPoll));
  t.pc.SetHost(&user);
  t.pc.ClearBiosCalls();
  display::InitVesaDisplay(t.state.Screen());
  display::RenderPicture(t.state);
  t.pc.SetHost(nullptr);
  Fnv screen;
  screen.Bytes(t.pc.VideoMemory().first(640 * 480 * 2));
  return {HashCalls(t.pc.BiosCalls()), screen.hash, t.pc.BiosCalls().size()};
}

TEST(CallLog, WholeRenderMakesTheRecordedBiosCallsAndPicture) {
  struct Case {
    const char* name;
    bool glass;
    std::vector<int> keys;
    scene::Camera camera;
    Logged expected;
  };
  const Case cases[] = {
      {"whole", true, {}, scene::Camera{}, {0x2df2ff204f2aaad7ull, 0xbec99cf8d6d54be9ull, 7600}},
      {"turned",
       false,
       {},
       scene::Camera{1.5f, 2, -3, 12, -20},
       {0x2df2ff204f2aaad7ull, 0xf8d8b6c25460349aull, 7600}},
      {"cut by keys",
       true,
       {7, 400, 2000, 90000, 300000},
       scene::Camera{0, 1, 0, 250, 3},
       {0x10e4e14b8d6c65bfull, 0x8b0893b0db08fef4ull, 5566}},
  };
  for (const Case& c : cases) {
    for (const int threads : {1, 4}) {
      const Logged got = c.glass
                             ? LogRender(display_test::kGlassAndMirror, threads, c.keys, c.camera)
                             : LogRender(display_test::kWallAndSphere, threads, c.keys, c.camera);
      EXPECT_EQ(got.calls, c.expected.calls) << c.name << ", threads " << threads;
      EXPECT_EQ(got.screen, c.expected.screen) << c.name << ", threads " << threads;
      EXPECT_EQ(got.callCount, c.expected.callCount) << c.name << ", threads " << threads;
    }
  }
}

TEST(CallLog, PreviewMakesNoBiosCallAndTheRecordedPicture) {
  struct Case {
    const char* name;
    int keyAtPoll;  // 0: none
    std::uint64_t frameBuffer;
  };
  const Case cases[] = {{"whole", 0, 0x1f78afd18b2fc790ull}, {"cut", 5000, 0x5616afb5a9623625ull}};
  for (const Case& c : cases) {
    for (const int threads : {1, 4}) {
      DisplayMachine t;
      t.state.threads = threads;
      t.state.camera = scene::Camera{0, 2, -1, 5, 250};
      UseScene(t.state, display_test::kGlassAndMirror);
      User user(t.pc, c.keyAtPoll ? std::vector<int>{c.keyAtPoll} : std::vector<int>{});
      t.pc.SetHost(&user);
      t.pc.ClearBiosCalls();
      display::RenderPreview(t.state, 80, 50, 239, 149);
      t.pc.SetHost(nullptr);
      EXPECT_EQ(t.pc.BiosCallTotal(), 0);
      Fnv f;
      f.Bytes(t.pc.FrameBuffer());
      EXPECT_EQ(f.hash, c.frameBuffer) << c.name << ", threads " << threads;
    }
  }
}

}  // namespace
