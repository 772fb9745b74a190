// The web page's turns: the screen into the canvas, the page's events into the
// emulated PC, and the browser's own turn at every frame.
#include "frontend/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>
#include <optional>
#include <utility>

#include "platform/special_keys.h"

// The page's side (web_library.js).
extern "C" {
void retroray_yield();
void retroray_show_frame(const std::uint8_t* rgba, int width, int height);
void retroray_set_waiting(int waiting);
}

namespace frontend {
namespace {

constexpr auto kFrame = std::chrono::microseconds(16667);
constexpr const char* kCanvas = "#screen";

// Keys that give no text, by their name in the page's key events.
std::optional<platform::SpecialKey> SpecialKeyFor(const char* key) {
  using platform::SpecialKey;
  struct Named {
    const char* name;
    SpecialKey key;
  };
  static constexpr Named kKeys[] = {
      {"Enter", SpecialKey::kEnter},         {"Escape", SpecialKey::kEsc},
      {"Backspace", SpecialKey::kBackspace}, {"Tab", SpecialKey::kTab},
      {"ArrowUp", SpecialKey::kUp},          {"ArrowDown", SpecialKey::kDown},
      {"ArrowLeft", SpecialKey::kLeft},      {"ArrowRight", SpecialKey::kRight},
      {"Home", SpecialKey::kHome},           {"End", SpecialKey::kEnd},
      {"PageUp", SpecialKey::kPgUp},         {"PageDown", SpecialKey::kPgDn},
      {"Insert", SpecialKey::kInsert},       {"Delete", SpecialKey::kDelete},
  };
  for (const Named& k : kKeys) {
    if (std::strcmp(key, k.name) == 0) return k.key;
  }
  return std::nullopt;
}

WebHost& HostOf(void* userData) { return *static_cast<WebHost*>(userData); }

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* userData) {
  return HostOf(userData).Key(e->key, e->ctrlKey || e->altKey || e->metaKey);
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* e, void* userData) {
  WebHost& host = HostOf(userData);
  host.MoveMouse(e->targetX, e->targetY);
  host.SetButtons(e->buttons);
  return EM_FALSE;
}

EM_BOOL OnMouseDown(int, const EmscriptenMouseEvent* e, void* userData) {
  WebHost& host = HostOf(userData);
  host.MoveMouse(e->targetX, e->targetY);
  host.SetButtons(e->buttons);
  // A press and release between two status reads must still be seen.
  if (e->button == 0) host.Click();
  return EM_TRUE;
}

// Anywhere on the page: a button let go outside the canvas is up.
EM_BOOL OnMouseUp(int, const EmscriptenMouseEvent* e, void* userData) {
  HostOf(userData).SetButtons(e->buttons);
  return EM_FALSE;
}

}  // namespace

WebHost::WebHost(platform::EmulatedPc& pc) : pc_(pc) {
  const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  emscripten_set_keydown_callback(document, this, EM_FALSE, OnKeyDown);
  emscripten_set_mousemove_callback(kCanvas, this, EM_FALSE, OnMouseMove);
  emscripten_set_mousedown_callback(kCanvas, this, EM_FALSE, OnMouseDown);
  emscripten_set_mouseup_callback(document, this, EM_FALSE, OnMouseUp);
  Present();
}

WebHost::~WebHost() {
  const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  emscripten_set_keydown_callback(document, nullptr, EM_FALSE, nullptr);
  emscripten_set_mousemove_callback(kCanvas, nullptr, EM_FALSE, nullptr);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, nullptr);
  emscripten_set_mouseup_callback(document, nullptr, EM_FALSE, nullptr);
  retroray_set_waiting(0);
}

bool WebHost::Key(const char* key, bool withModifier) {
  // Keys held with Ctrl, Alt or Meta belong to the browser (reload, copy,
  // switching tabs); the program has no use for them.
  if (withModifier) return false;
  if (const auto special = SpecialKeyFor(key)) {
    pc_.PushSpecialKey(*special);
    return true;
  }
  // A key that types one character has that character as its name (shift
  // already applied). Printable ASCII only: the program's font and text have
  // no others.
  if (key[0] >= 32 && key[0] <= 126 && key[1] == '\0') {
    pc_.PushKey(static_cast<std::uint8_t>(key[0]));
    return true;
  }
  return false;
}

void WebHost::MoveMouse(long x, long y) {
  // The canvas is the picture (the page keeps it 4:3), so its size on the page
  // maps straight onto the driver's 0..639 x 0..199.
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  if (cssWidth < 1 || cssHeight < 1) return;
  const double dx = static_cast<double>(x) * 640 / cssWidth;
  const double dy = static_cast<double>(y) * 200 / cssHeight;
  // Clamped before the conversion: a position far off the canvas must not
  // overflow an int; the driver clamps to its own range after.
  const auto clamp = [](double v) { return v < -1 ? -1 : v > 1000 ? 1000 : static_cast<int>(v); };
  pc_.SetMouseDriverPosition(clamp(dx), clamp(dy));
}

void WebHost::SetButtons(unsigned short buttons) {
  pc_.SetMouseButtons((buttons & 1) != 0, (buttons & 2) != 0);
}

void WebHost::Present() {
  lastFrame_ = Clock::now();
  pc_.CaptureScreen(image_);
  // An editor waiting for input redraws the same picture every cycle; drawing
  // it into the canvas again would only burn a core.
  if (image_.width == shown_.width && image_.height == shown_.height && image_.rgb == shown_.rgb) {
    return;
  }
  std::swap(image_, shown_);
  const std::size_t pixels = static_cast<std::size_t>(shown_.width) * shown_.height;
  rgba_.resize(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    rgba_[4 * i] = shown_.rgb[3 * i];
    rgba_[4 * i + 1] = shown_.rgb[3 * i + 1];
    rgba_[4 * i + 2] = shown_.rgb[3 * i + 2];
    rgba_[4 * i + 3] = 255;
  }
  retroray_show_frame(rgba_.data(), shown_.width, shown_.height);
}

void WebHost::Pump() {
  if (Clock::now() - lastFrame_ < kFrame) return;
  Present();
  retroray_yield();
}

void WebHost::Idle() {
  Present();
  // One frame per idle turn: the loop waiting for input leaves the core to
  // the browser until the next frame is due.
  const auto wait =
      std::chrono::duration_cast<std::chrono::milliseconds>(lastFrame_ + kFrame - Clock::now());
  retroray_set_waiting(1);
  emscripten_sleep(static_cast<unsigned>(wait.count() > 0 ? wait.count() : 0));
  retroray_set_waiting(0);
}

}  // namespace frontend
