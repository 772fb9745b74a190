// The front end with a real window: shows the emulated screen, turns the
// host's keys and mouse into the PC's key queue and mouse driver state, and
// can replay an input script. Nothing of the window library shows here.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "frontend/common/front_end.h"
#include "frontend/common/input_script.h"
#include "platform/emulated_pc.h"

namespace frontend {

class WindowHost final : public FrontEnd {
 public:
  // Opens the window, or returns nullptr with `error` saying why (no display).
  // A script is replayed one step per idle frame; when it has run out the
  // window stays for the user, and `screenshot`, if given, is saved then.
  static std::unique_ptr<FrontEnd> Open(platform::EmulatedPc& pc, std::optional<Script> script,
                                        std::optional<std::filesystem::path> screenshot,
                                        std::string& error);
  ~WindowHost() override;

  // Presents and pumps events, at most about 60 times a second.
  void Pump() override;
  // Presents, pumps events, takes a script step and sleeps until the next
  // frame. Closing the window ends the program (status 0).
  void Idle() override;
  bool ScreenshotSaved() const override;

  struct Impl;

 private:
  explicit WindowHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace frontend
