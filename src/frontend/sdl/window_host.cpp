// The SDL window: a 4:3 picture scaled sharply into a resizable window (see
// screen_scaling.h: whole pixels where the window allows, else a whole-number
// enlargement smoothed to fit; F10 switches to whole numbers only), black
// bars where the window's shape differs.
#include "frontend/sdl/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "frontend/common/png_writer.h"
#include "frontend/common/screen_scaling.h"
#include "frontend/sdl/sdl_library.h"
#include "platform/escaped_text.h"
#include "platform/program_end.h"
#include "platform/special_keys.h"

namespace frontend {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::microseconds(16667);
constexpr int kInitialWidth = 960, kInitialHeight = 720;

struct Rect {
  int x = 0, y = 0, w = 1, h = 1;
};

// Where the screen is shown in a w x h area, centred.
Rect Centred(const ScreenScaling& s, int w, int h) {
  return Rect{(w - s.shownWidth) / 2, (h - s.shownHeight) / 2, s.shownWidth, s.shownHeight};
}

// Keys that give no text, by the window's key symbols.
std::optional<platform::SpecialKey> SpecialKeyFor(SDL_Keycode sym) {
  using platform::SpecialKey;
  static constexpr std::pair<SDL_Keycode, SpecialKey> kKeys[] = {
      {SDLK_RETURN, SpecialKey::kEnter},  {SDLK_KP_ENTER, SpecialKey::kEnter},
      {SDLK_ESCAPE, SpecialKey::kEsc},    {SDLK_BACKSPACE, SpecialKey::kBackspace},
      {SDLK_TAB, SpecialKey::kTab},       {SDLK_UP, SpecialKey::kUp},
      {SDLK_DOWN, SpecialKey::kDown},     {SDLK_LEFT, SpecialKey::kLeft},
      {SDLK_RIGHT, SpecialKey::kRight},   {SDLK_HOME, SpecialKey::kHome},
      {SDLK_END, SpecialKey::kEnd},       {SDLK_PAGEUP, SpecialKey::kPgUp},
      {SDLK_PAGEDOWN, SpecialKey::kPgDn}, {SDLK_INSERT, SpecialKey::kInsert},
      {SDLK_DELETE, SpecialKey::kDelete},
  };
  for (const auto& [symbol, key] : kKeys) {
    if (symbol == sym) return key;
  }
  return std::nullopt;
}

// The first free "retroray-NNN.png" in the host's working directory.
std::filesystem::path NextScreenshotName() {
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "retroray-%03d.png", n);
    if (!std::filesystem::exists(name)) return name;
  }
  return "retroray-screenshot.png";
}

}  // namespace

struct WindowHost::Impl {
  const SdlLibrary& sdl;
  platform::EmulatedPc& pc;
  std::optional<ScriptRunner> runner;
  std::optional<std::filesystem::path> screenshot;
  bool screenshotSaved = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;  // the screen, pixel for pixel
  int textureWidth = 0, textureHeight = 0;
  // The screen enlarged by whole numbers, smoothed when it is drawn into the
  // window (made when the scaling asks for one).
  SDL_Texture* enlarged = nullptr;
  int enlargedWidth = 0, enlargedHeight = 0;
  bool wholeOnly = false;  // F10: whole-number scaling only
  Rect shownAt;            // where the screen is in the window, in window coordinates
  platform::ScreenImage image;
  platform::ScreenImage shown;  // what the window shows now
  bool redraw = true;           // the window needs drawing whatever the screen holds
  Clock::time_point lastFrame{};
  // Raised once a frame by the ticker, so that the polls between a render's
  // blocks only load a flag instead of reading the clock.
  std::atomic<bool> frameDue{true};
  std::mutex tickerMutex;
  std::condition_variable_any tickerWake;
  std::jthread ticker;

  Impl(const SdlLibrary& library, platform::EmulatedPc& p) : sdl(library), pc(p) {}
  ~Impl() {
    ticker.request_stop();
    if (ticker.joinable()) ticker.join();
    if (enlarged) sdl.DestroyTexture(enlarged);
    if (texture) sdl.DestroyTexture(texture);
    if (renderer) sdl.DestroyRenderer(renderer);
    if (window) sdl.DestroyWindow(window);
    sdl.Quit();
  }

  // Draws the current screen into the window. A frame that shows what the
  // window already shows is skipped: an editor waiting for input redraws the
  // same picture every cycle, and presenting it again would only burn a core.
  void Present() {
    lastFrame = Clock::now();
    pc.CaptureScreen(image);
    if (!redraw && image.width == shown.width && image.height == shown.height &&
        image.rgb == shown.rgb) {
      return;
    }
    redraw = false;
    std::swap(image, shown);
    sdl.SetRenderDrawColor(renderer, 0, 0, 0, 255);
    sdl.RenderClear(renderer);
    if (shown.width > 0) {
      if (!texture || textureWidth != shown.width || textureHeight != shown.height) {
        if (texture) sdl.DestroyTexture(texture);
        sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        texture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                    shown.width, shown.height);
        textureWidth = shown.width;
        textureHeight = shown.height;
      }
      if (texture) {
        sdl.UpdateTexture(texture, nullptr, shown.rgb.data(), shown.width * 3);
        Draw();
      }
    }
    sdl.RenderPresent(renderer);
  }

  // The screen texture into the window: straight where it is shown exactly,
  // else enlarged pixel by pixel into `enlarged` and that fitted smoothly.
  void Draw() {
    int w = 0, h = 0;
    sdl.GetRendererOutputSize(renderer, &w, &h);
    const ScreenScaling scaling = ScaleScreen(w, h, shown.width, shown.height, wholeOnly);
    const Rect r = Centred(scaling, w, h);
    const SDL_Rect dest{r.x, r.y, r.w, r.h};
    int windowW = 0, windowH = 0;
    sdl.GetWindowSize(window, &windowW, &windowH);
    // The output may have more pixels than the window has coordinates.
    shownAt = Rect{r.x * windowW / std::max(1, w), r.y * windowH / std::max(1, h),
                   std::max(1, r.w * windowW / std::max(1, w)),
                   std::max(1, r.h * windowH / std::max(1, h))};
    if (scaling.Exact(shown.width, shown.height) || !EnlargedTexture(scaling)) {
      sdl.RenderCopy(renderer, texture, nullptr, &dest);
      return;
    }
    sdl.SetRenderTarget(renderer, enlarged);
    sdl.RenderCopy(renderer, texture, nullptr, nullptr);
    sdl.SetRenderTarget(renderer, nullptr);
    sdl.RenderCopy(renderer, enlarged, nullptr, &dest);
  }

  // The texture for the whole-number enlargement, smoothed when drawn; false
  // where the renderer cannot draw into a texture (the picture is then scaled
  // in one step, pixel by pixel).
  bool EnlargedTexture(const ScreenScaling& scaling) {
    const int w = shown.width * scaling.preX, h = shown.height * scaling.preY;
    if (enlarged && enlargedWidth == w && enlargedHeight == h) return true;
    if (enlarged) sdl.DestroyTexture(enlarged);
    sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    enlarged = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
    enlargedWidth = w;
    enlargedHeight = h;
    return enlarged != nullptr;
  }

  // A window position to the driver's 0..639 x 0..199 over the picture.
  void MoveMouse(int x, int y) {
    const Rect r = shownAt;
    pc.SetMouseDriverPosition((x - r.x) * 640 / r.w, (y - r.y) * 200 / r.h);
  }

  void SaveF12Screenshot() {
    const std::filesystem::path name = NextScreenshotName();
    std::string error;
    if (SaveScreenshot(pc, name, error)) {
      std::fprintf(stderr, "retroray: screenshot saved to %s\n", name.c_str());
    } else {
      std::fprintf(stderr, "retroray: screenshot not saved: %s\n",
                   platform::EscapedText(error).c_str());
    }
  }

  void HandleEvents() {
    SDL_Event e;
    while (sdl.PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          throw platform::ProgramEnd{0};
        case SDL_WINDOWEVENT:
          // Exposed, resized, restored: the window's content must be drawn anew.
          redraw = true;
          break;
        case SDL_KEYDOWN:
          if (e.key.keysym.sym == SDLK_F12) {
            if (!e.key.repeat) SaveF12Screenshot();
          } else if (e.key.keysym.sym == SDLK_F10) {
            if (!e.key.repeat) {
              wholeOnly = !wholeOnly;
              redraw = true;
            }
          } else if (const auto key = SpecialKeyFor(e.key.keysym.sym)) {
            pc.PushSpecialKey(*key);
          }
          break;
        case SDL_TEXTINPUT:
          // Printable ASCII only: the program's font and text have no others.
          for (const char* c = e.text.text; *c; ++c) {
            if (*c >= 32 && *c <= 126) pc.PushKey(static_cast<std::uint8_t>(*c));
          }
          break;
        case SDL_MOUSEMOTION:
          MoveMouse(e.motion.x, e.motion.y);
          SetButtons(e.motion.state);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          MoveMouse(e.button.x, e.button.y);
          SetButtons(sdl.GetMouseState(nullptr, nullptr));
          // A press and release between two status reads must still be seen.
          if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) pc.Click();
          break;
        default:
          break;
      }
    }
  }

  void SetButtons(Uint32 state) {
    pc.SetMouseButtons((state & SDL_BUTTON_LMASK) != 0, (state & SDL_BUTTON_RMASK) != 0);
  }
};

std::unique_ptr<FrontEnd> WindowHost::Open(platform::EmulatedPc& pc, std::optional<Script> script,
                                           std::optional<std::filesystem::path> screenshot,
                                           std::string& error) {
  // Without a display server SDL may still find a driver that draws nowhere
  // (off-screen); a user who means such a driver names it in SDL_VIDEODRIVER.
  const auto unset = [](const char* name) {
    const char* value = std::getenv(name);
    return !value || !*value;
  };
  if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER")) {
    error = "no display available ($DISPLAY and $WAYLAND_DISPLAY are not set); use --headless";
    return nullptr;
  }
  const SdlLibrary* library = LoadSdl(error);
  if (!library) {
    error += "; use --headless";
    return nullptr;
  }
  const SdlLibrary& sdl = *library;
  if (sdl.Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display available (") + sdl.GetError() + "); use --headless";
    return nullptr;
  }
  // A display that is named but does not answer (a server that has gone, a
  // $DISPLAY left over from an ssh session) makes SDL go on to its off-screen
  // driver, and the program would wait for keys in a window no one sees.
  const char* driver = sdl.GetCurrentVideoDriver();
  const std::string_view driverName = driver ? driver : "";
  if (unset("SDL_VIDEODRIVER") && (driverName == "offscreen" || driverName == "dummy")) {
    sdl.Quit();
    std::string named;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
      if (unset(name)) continue;
      named += std::string(named.empty() ? "" : " or ") + "$" + name + " \"" +
               platform::EscapedText(std::getenv(name)) + "\"";
    }
    error = "no display available (none answers at " + named + "); use --headless";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>(sdl, pc);
  if (script) impl->runner.emplace(std::move(*script));
  impl->screenshot = std::move(screenshot);
  impl->window =
      sdl.CreateWindow("retroray", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kInitialWidth,
                       kInitialHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (impl->window)
    impl->renderer = sdl.CreateRenderer(impl->window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (impl->window && !impl->renderer) impl->renderer = sdl.CreateRenderer(impl->window, -1, 0);
  if (!impl->renderer) {
    error = std::string("cannot open a window (") + sdl.GetError() + "); use --headless";
    return nullptr;
  }
  sdl.SetWindowMinimumSize(impl->window, 320, 240);
  // The program draws its own mouse cursor.
  sdl.ShowCursor(SDL_DISABLE);
  sdl.StartTextInput();
  impl->Present();
  impl->ticker = std::jthread([w = impl.get()](std::stop_token stop) {
    std::unique_lock lock(w->tickerMutex);
    while (!w->tickerWake.wait_for(lock, stop, kFrame, [] { return false; })) {
      if (stop.stop_requested()) return;
      w->frameDue.store(true, std::memory_order_relaxed);
    }
  });
  return std::unique_ptr<FrontEnd>(new WindowHost(std::move(impl)));
}

WindowHost::WindowHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WindowHost::~WindowHost() = default;

bool WindowHost::ScreenshotSaved() const { return impl_->screenshotSaved; }

void WindowHost::Pump() {
  if (!impl_->frameDue.load(std::memory_order_relaxed)) return;
  impl_->frameDue.store(false, std::memory_order_relaxed);
  impl_->HandleEvents();
  impl_->Present();
}

void WindowHost::Idle() {
  Impl& w = *impl_;
  // One frame per idle turn: the loop waiting for input does not keep a core
  // busy, and a replayed script runs at a pace a person can follow.
  std::this_thread::sleep_until(w.lastFrame + kFrame);
  w.HandleEvents();
  w.Present();
  if (w.runner && !w.runner->Done()) {
    w.runner->Step(w.pc);
  } else if (w.screenshot && !w.screenshotSaved && !(w.runner && w.runner->ScreenshotHeld(w.pc))) {
    std::string error;
    if (SaveScreenshot(w.pc, *w.screenshot, error)) {
      w.screenshotSaved = true;
    } else {
      std::fprintf(stderr, "retroray: screenshot not saved: %s\n",
                   platform::EscapedText(error).c_str());
      throw platform::ProgramEnd{2};
    }
  }
}

}  // namespace frontend
