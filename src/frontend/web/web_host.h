// The front end in a web page: shows the emulated screen on a <canvas>, turns
// the page's keys and mouse into the PC's key queue and mouse driver state, and
// hands the browser its turn whenever the program polls, so the page stays
// responsive while the program renders or waits. Nothing of the browser shows
// here; the page's side lives in web_library.js.
#pragma once

#include <chrono>
#include <vector>

#include "platform/emulated_pc.h"
#include "platform/host.h"

namespace frontend {

class WebHost final : public platform::Host {
 public:
  // Starts taking the page's key and mouse events.
  explicit WebHost(platform::EmulatedPc& pc);
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // At most about 60 times a second: presents the screen and yields to the
  // browser for as short a turn as it allows (its events are taken then).
  void Pump() override;
  // Presents the screen and sleeps, the browser running, until the next frame.
  void Idle() override;

  // The page's input, from its event handlers; true when the page should do
  // nothing else with the event.
  bool Key(const char* key, bool withModifier);
  void MoveMouse(long x, long y);
  void SetButtons(unsigned short buttons);
  void Click() { pc_.Click(); }

 private:
  using Clock = std::chrono::steady_clock;
  void Present();

  platform::EmulatedPc& pc_;
  platform::ScreenImage image_;
  platform::ScreenImage shown_;     // what the canvas shows now
  std::vector<std::uint8_t> rgba_;  // the canvas's pixels, RGBA
  Clock::time_point lastFrame_{};
};

}  // namespace frontend
