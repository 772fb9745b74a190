// The headless front end's turns: a script step per wait, then the end.
#include "frontend/headless/headless_host.h"

#include <cstdio>

#include "frontend/common/png_writer.h"
#include "platform/escaped_text.h"
#include "platform/program_end.h"

namespace frontend {

// The host keeps only a reference to `pc`, so the machine must outlive it; the script and the path
// are moved in and owned here.
HeadlessHost::HeadlessHost(platform::EmulatedPc& pc, Script script,
                           std::optional<std::filesystem::path> screenshot)
    : pc_(pc), runner_(std::move(script)), screenshot_(std::move(screenshot)) {}

std::unique_ptr<FrontEnd> HeadlessHost::Open(platform::EmulatedPc& pc, std::optional<Script> script,
                                             std::optional<std::filesystem::path> screenshot,
                                             std::string&) {
  return std::make_unique<HeadlessHost>(pc, std::move(script).value_or(Script{}),
                                        std::move(screenshot));
}

void HeadlessHost::Idle() {
  if (!runner_.Done()) {
    // One step per call, then back to the program, so that it can act on this input before the
    // next step.
    runner_.Step(pc_);
    return;
  }
  if (screenshot_) {
    // Returning without a throw keeps the program running; the next wait for input asks again.
    if (runner_.ScreenshotHeld(pc_)) return;
    std::string error;
    if (!SaveScreenshot(pc_, *screenshot_, error)) {
      std::fprintf(stderr, "retroray: screenshot not saved: %s\n",
                   platform::EscapedText(error).c_str());
      throw platform::ProgramEnd{2};
    }
    // Set before the throw below, which leaves the function at once; ScreenshotSaved() stays false
    // after a failed save.
    screenshotSaved_ = true;
  }
  throw platform::ProgramEnd{0};
}

}  // namespace frontend
