// The front end without a window: input comes from a script, and when the
// script has run out the program ends at its next wait for input, after saving
// the screen if that was asked for.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "frontend/common/front_end.h"
#include "frontend/common/input_script.h"
#include "platform/emulated_pc.h"

namespace frontend {

class HeadlessHost final : public FrontEnd {
 public:
  // Never fails; no script is an empty one.
  static std::unique_ptr<FrontEnd> Open(platform::EmulatedPc& pc, std::optional<Script> script,
                                        std::optional<std::filesystem::path> screenshot,
                                        std::string& error);
  HeadlessHost(platform::EmulatedPc& pc, Script script,
               std::optional<std::filesystem::path> screenshot);
  void Pump() override {}
  bool WantsPump() const override { return false; }
  // The next script step; with none left, the final screenshot and the end of
  // the program (status 0, or 2 when the screenshot cannot be saved).
  void Idle() override;
  bool ScreenshotSaved() const override { return screenshotSaved_; }

 private:
  platform::EmulatedPc& pc_;
  ScriptRunner runner_;
  std::optional<std::filesystem::path> screenshot_;
  bool screenshotSaved_ = false;
};

}  // namespace frontend
