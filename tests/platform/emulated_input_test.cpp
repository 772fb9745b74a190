// The BIOS key queue and the mouse driver of the emulated PC, and how they hand
// control to the front end.
#include <gtest/gtest.h>

#include "platform/emulated_pc.h"

namespace platform {
namespace {

// Counts the front end's turns; on an idle turn it may queue a key.
class CountingHost final : public Host {
 public:
  explicit CountingHost(EmulatedPc& pc) : pc_(pc) {}
  void Pump() override { ++pumps; }
  void Idle() override {
    ++idles;
    idlesAtEditorCycle += pc_.AtEditorCycleRead() ? 1 : 0;
    if (keyOnIdle) pc_.PushKey(*keyOnIdle);
  }
  int pumps = 0, idles = 0, idlesAtEditorCycle = 0;
  std::optional<std::uint8_t> keyOnIdle;

 private:
  EmulatedPc& pc_;
};

TEST(EmulatedKeyboard, KeysComeOutInOrderOnceEach) {
  EmulatedPc pc;
  pc.PushKey('a');
  pc.PushExtendedKey(scan::kUp);
  pc.PushKey(13);
  const std::uint8_t expected[] = {'a', 0, 72, 13};
  for (const std::uint8_t key : expected) EXPECT_EQ(pc.PollKey(), key);
  EXPECT_EQ(pc.PollKey(), std::nullopt);
  EXPECT_EQ(pc.PollKeyIdle(), std::nullopt);
}

TEST(EmulatedKeyboard, PollKeyPumpsAndNeverIdles) {
  EmulatedPc pc;
  CountingHost host(pc);
  pc.SetHost(&host);
  EXPECT_EQ(pc.PollKey(), std::nullopt);
  EXPECT_EQ(host.pumps, 1);
  EXPECT_EQ(host.idles, 0);
}

// The renderers skip PollKey while NothingToPoll holds, so it must turn false
// with every queued key and with a host that wants a pump, and true again only
// once both are gone.
TEST(EmulatedKeyboard, NothingToPollFollowsTheQueueAndThePumpHost) {
  EmulatedPc pc;
  const Keyboard& keyboard = pc;
  EXPECT_TRUE(keyboard.NothingToPoll());
  pc.PushKey('a');
  pc.PushExtendedKey(scan::kUp);
  EXPECT_FALSE(keyboard.NothingToPoll());
  EXPECT_EQ(pc.PollKey(), 'a');
  EXPECT_EQ(pc.PollKeyIdle(), 0);
  EXPECT_FALSE(keyboard.NothingToPoll());  // the scan code still waits
  EXPECT_EQ(pc.PollKey(), scan::kUp);
  EXPECT_TRUE(keyboard.NothingToPoll());

  CountingHost host(pc);  // wants a pump at every poll
  pc.SetHost(&host);
  EXPECT_FALSE(keyboard.NothingToPoll());
  pc.SetHost(nullptr);
  EXPECT_TRUE(keyboard.NothingToPoll());
}

TEST(EmulatedKeyboard, PollKeyIdleHandsAnEmptyWaitToTheHost) {
  EmulatedPc pc;
  CountingHost host(pc);
  host.keyOnIdle = 'x';
  pc.SetHost(&host);
  EXPECT_EQ(pc.PollKeyIdle(), 'x');  // the key the idle turn queued comes at once
  EXPECT_EQ(host.idles, 1);
  pc.PushKey('y');
  EXPECT_EQ(pc.PollKeyIdle(), 'y');  // a waiting key: no idle turn, only a pump
  EXPECT_EQ(host.idles, 1);
  EXPECT_EQ(host.pumps, 1);
}

TEST(EmulatedKeyboard, EditorCycleReadsAreCountedAndToldToTheHost) {
  EmulatedPc pc;
  CountingHost host(pc);
  pc.SetHost(&host);
  EXPECT_EQ(pc.PollKeyEditorCycle(), std::nullopt);
  EXPECT_EQ(pc.PollKeyIdle(), std::nullopt);
  pc.PushKey('k');
  EXPECT_EQ(pc.PollKeyEditorCycle(), 'k');  // a waiting key: counted, no idle turn
  EXPECT_EQ(pc.EditorCycleReads(), 2u);
  EXPECT_EQ(host.idles, 2);
  EXPECT_EQ(host.idlesAtEditorCycle, 1);
  EXPECT_FALSE(pc.AtEditorCycleRead());
}

std::uint16_t Status(EmulatedPc& pc, std::uint16_t& cx, std::uint16_t& dx) {
  std::uint16_t ax = 3, bx = 0;
  cx = dx = 0;
  pc.Interrupt33(ax, bx, cx, dx);
  return bx;
}

TEST(EmulatedMouse, ResetAnswersInstalledWithTwoButtons) {
  EmulatedPc pc;
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  pc.Interrupt33(ax, bx, cx, dx);
  EXPECT_EQ(ax, 0xFFFF);
  EXPECT_EQ(bx, 2);
}

TEST(EmulatedMouse, ResetCentresThePointer) {
  EmulatedPc pc;
  pc.SetMouseDriverPosition(5, 5);
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  pc.Interrupt33(ax, bx, cx, dx);
  EXPECT_EQ(Status(pc, cx, dx), 0);
  EXPECT_EQ(cx, 320);
  EXPECT_EQ(dx, 100);
}

TEST(EmulatedMouse, WithoutADriverNothingChanges) {
  EmulatedPc pc;
  pc.SetMouseInstalled(false);
  pc.SetMouseButtons(true, true);
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  pc.Interrupt33(ax, bx, cx, dx);
  EXPECT_EQ(ax, 0);
  std::uint16_t cx3 = 0, dx3 = 0;
  EXPECT_EQ(Status(pc, cx3, dx3), 0);
}

TEST(EmulatedMouse, StatusGivesButtonsAndClampedPosition) {
  struct Case {
    int x, y;
    bool left, right;
    std::uint16_t bx, cx, dx;
  };
  const Case cases[] = {
      {0, 0, false, false, 0, 0, 0},   {639, 199, true, false, 1, 639, 199},
      {1, 50, false, true, 2, 1, 50},  {700, 300, true, true, 3, 639, 199},
      {-5, -1, false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EmulatedPc pc;
    pc.SetMouseDriverPosition(c.x, c.y);
    pc.SetMouseButtons(c.left, c.right);
    std::uint16_t cx = 0, dx = 0;
    const int row = static_cast<int>(&c - cases);
    EXPECT_EQ(Status(pc, cx, dx), c.bx) << "row " << row;
    EXPECT_EQ(cx, c.cx) << "row " << row;
    EXPECT_EQ(dx, c.dx) << "row " << row;
  }
}

TEST(EmulatedMouse, ScreenPositionCountsTwoDriverPositionsPerPixel) {
  EmulatedPc pc;
  pc.SetMouseScreenPosition(319, 199);
  EXPECT_EQ(pc.MouseDriverX(), 638);
  EXPECT_EQ(pc.MouseDriverY(), 199);
}

TEST(EmulatedMouse, AClickIsDownForExactlyOneStatusRead) {
  EmulatedPc pc;
  pc.SetMouseScreenPosition(10, 20);
  pc.Click();
  std::uint16_t cx = 0, dx = 0;
  EXPECT_EQ(Status(pc, cx, dx), 1);
  EXPECT_EQ(cx, 20);
  EXPECT_EQ(dx, 20);
  EXPECT_EQ(Status(pc, cx, dx), 0);
  EXPECT_EQ(Status(pc, cx, dx), 0);
}

}  // namespace
}  // namespace platform
