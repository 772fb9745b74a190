// The front end without a window: input comes from a script, and when the
// script has run out the program ends at its next wait for input, after saving
// the screen if that was asked for.
#pragma once

#include <filesystem>
#include <optional>

#include "frontend/headless/input_script.h"
#include "platform/emulated_pc.h"
#include "platform/host.h"

namespace frontend {

class HeadlessHost final : public platform::Host {
 public:
  HeadlessHost(platform::EmulatedPc& pc, Script script,
               std::optional<std::filesystem::path> screenshot);
  void Pump() override {}
  bool WantsPump() const override { return false; }
  // The next script step; with none left, the final screenshot and the end of
  // the program (status 0, or 2 when the screenshot cannot be saved).
  void Idle() override;
  bool ScreenshotSaved() const { return screenshotSaved_; }

 private:
  platform::EmulatedPc& pc_;
  ScriptRunner runner_;
  std::optional<std::filesystem::path> screenshot_;
  bool screenshotSaved_ = false;
};

}  // namespace frontend
