// A ProgramState on an emulated PC in the VGA 320x200 mode, with the glyph
// and angle tables built as start-up builds them, an empty (transparent)
// cursor picture, and DOS files in a fresh temporary directory. Steps queued
// with Then() run one per idle key read, as a script's do; when they run out
// the program ends (ProgramEnd{0}).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "common/test_machine.h"
#include "console/console.h"
#include "platform/emulated_pc.h"
#include "platform/host.h"
#include "platform/program_end.h"
#include "program/program_state.h"
#include "tables/tables.h"

namespace test_support {

class StepHost final : public platform::Host {
 public:
  void Pump() override {}
  void Idle() override {
    if (steps.empty()) throw platform::ProgramEnd{0};
    auto step = std::move(steps.front());
    steps.pop_front();
    step();
  }
  std::deque<std::function<void()>> steps;
};

class ScreenFixture : public ::testing::Test {
 protected:
  ScreenFixture() {
    machine_.SetGraphicsMode();
    tables::BuildGlyphTable(state_.tables, state_.machine);
    tables::BuildAngleTables(state_.tables);
    console::ClearScreen(state_.machine);
    state_.cursorImage.fill(0);
  }

  // Steps for the idle key reads; the host is attached by the first one.
  void Then(std::function<void()> step) {
    pc_.SetHost(&host_);
    host_.steps.push_back(std::move(step));
  }
  void ThenType(std::string_view text) {
    Then([this, t = std::string(text)] {
      for (const char c : t) pc_.PushKey(static_cast<std::uint8_t>(c));
    });
  }
  void ThenKey(std::uint8_t code) {
    Then([this, code] { pc_.PushKey(code); });
  }
  void ThenExtended(std::uint8_t scan) {
    Then([this, scan] { pc_.PushExtendedKey(scan); });
  }
  void ThenClick(int x, int y) {
    Then([this, x, y] {
      pc_.SetMouseScreenPosition(x, y);
      pc_.Click();
    });
  }
  void ThenMouse(int x, int y) {
    Then([this, x, y] { pc_.SetMouseScreenPosition(x, y); });
  }

  // Runs `body` until it returns or the steps run out.
  template <typename Body>
  void RunUntilStepsEnd(Body&& body) {
    try {
      body();
    } catch (const platform::ProgramEnd&) {
    }
  }

  std::uint8_t ScreenPixel(int x, int y) const {
    return pc_.FrameBuffer()[static_cast<std::size_t>(320 * y + x)];
  }
  // The character the font draws at cell (x, y) of a picture read through
  // pixel(px, py) in colour fg, or -1 when the cell matches no character.
  template <typename Pixel>
  int CharacterIn(Pixel&& pixel, int x, int y, std::uint8_t fg) {
    for (int c = 33; c <= 127; ++c) {
      bool same = true;
      for (int r = 0; r < 8 && same; ++r)
        for (int k = 0; k < 8 && same; ++k)
          same = (pixel(x + k, y + r) == fg) == (state_.tables.Glyph(c, k, r) != 0);
      if (same) return c;
    }
    bool blank = true;
    for (int r = 0; r < 8; ++r)
      for (int k = 0; k < 8; ++k) blank = blank && pixel(x + k, y + r) != fg;
    return blank ? ' ' : -1;
  }
  template <typename Pixel>
  std::string TextIn(Pixel&& pixel, int x, int y, int count, std::uint8_t fg) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      const int c = CharacterIn(pixel, x + 8 * i, y, fg);
      text.push_back(c < 0 ? '?' : static_cast<char>(c));
    }
    return text;
  }
  std::string ScreenTextAt(int x, int y, int count, std::uint8_t fg) {
    return TextIn([this](int px, int py) { return ScreenPixel(px, py); }, x, y, count, fg);
  }

  TestMachine machine_;
  platform::EmulatedPc& pc_ = machine_.pc;
  program::ProgramState& state_ = machine_.state;
  StepHost host_;
};

}  // namespace test_support
