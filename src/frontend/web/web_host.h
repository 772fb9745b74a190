// The front end in a web page: shows the emulated screen on a <canvas>, turns
// the canvas's keys and mouse into the PC's key queue and mouse driver state,
// and hands the browser its turn whenever the program polls, so the page stays
// responsive while the program renders or waits. It tells the page what the
// program is doing (editing, busy, showing a picture) and how far a render
// is. Nothing of the browser shows here; the page's side lives in
// web_library.js.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/emulated_pc.h"
#include "platform/host.h"

namespace frontend {

class WebHost final : public platform::Host {
 public:
  // Starts taking the canvas's key and mouse events.
  explicit WebHost(platform::EmulatedPc& pc);
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // At most about 60 times a second: yields to the browser for as short a
  // turn as it allows (its events are taken then), presenting the screen at
  // most 20 times a second.
  void Pump() override;
  // Presents the screen and sleeps, the browser running, until the next frame.
  void Idle() override;

  // A render or a preview starts: the page shows the program as busy until it
  // next waits for input, when it shows the finished picture.
  void WorkStarted();
  // How far a render is: pass `pass` (from 1) of `passes`.
  void ShowPass(int pass, int passes);

  // The page's input, from its event handlers; true when the page should do
  // nothing else with the event.
  bool Key(const char* key, bool withModifier);
  void MoveMouse(long x, long y);
  void SetButtons(unsigned short buttons);
  void MouseDown();
  // Printable text typed as keys (a paste); a line break is Enter.
  void Type(const char* text);
  // Esc, once the page has asked whether the unsaved text may go.
  void LeaveConfirmed();
  // Ends the program at its next wait for input (the page opens another
  // scene).
  void Stop() { stopRequested_ = true; }

  // True when the text the editor holds differs from the scene file it came
  // from or went to: Esc in the editor is then asked about first.
  std::function<bool()> unsavedChanges;
  // The editor's text as a save writes it, and its scene file's name (for a
  // link to the scene).
  std::function<std::string()> sceneText;
  std::function<std::string()> sceneFileName;
  // The camera the editor or the picture has now, as a link's camera= holds
  // it ("X,Y,Z,XANG,YANG").
  std::function<std::string()> cameraText;
  // Called at every poll, before the browser's turn.
  std::function<void()> beforeInput;
  // Called once, the first time the editor waits for input.
  std::function<void()> editorFirstWaits;

  // The host of the running program, for the page's calls (none when it has ended).
  static WebHost* Current() { return current_; }

 private:
  using Clock = std::chrono::steady_clock;
  enum class State { kNone, kEditor, kBusy, kPicture };
  void Present();
  // True when the screen differs from what was last shown (and is now shown).
  bool ScreenChanged();
  void SetState(State state);

  static WebHost* current_;
  platform::EmulatedPc& pc_;
  // What the screen shows now: its mode and the bytes it is made of (the
  // frame buffer and the DAC, or the high-colour video memory); and its
  // pixels as the canvas takes them.
  platform::VideoMode shownMode_ = platform::VideoMode::kText;
  std::vector<std::uint8_t> shownBytes_;
  std::vector<std::uint8_t> rgba_;
  bool presentedOnce_ = false;
  Clock::time_point lastFrame_{};  // when the screen was last presented
  Clock::time_point lastTurn_{};   // when the browser last had its turn
  unsigned pollsSinceClock_ = 0;
  State state_ = State::kNone;
  bool workSinceEditor_ = false;  // a render or preview since the editor last waited
  int pass_ = 0;
  bool stopRequested_ = false;
};

}  // namespace frontend
