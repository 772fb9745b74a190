// The web page's turns: the screen into the canvas, the canvas's events into
// the emulated PC, the browser's own turn at every frame, and what the program
// is doing for the page to show.
#include "frontend/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "frontend/common/screen_scaling.h"
#include "platform/program_end.h"
#include "platform/special_keys.h"

// The page's side (web_library.js).
extern "C" {
void retroray_yield();
void retroray_show_frame(const std::uint8_t* rgba, int width, int height);
void retroray_set_waiting(int waiting);
void retroray_set_state(const char* state);
void retroray_show_pass(int pass, int passes);
void retroray_ask_leave();
}

namespace {
std::string sceneTextBytes;  // the text retroray_scene_text gave last
}  // namespace

// The page's calls into the running program (page.js).
extern "C" {
EMSCRIPTEN_KEEPALIVE void retroray_type_text(const char* text) {
  if (frontend::WebHost* host = frontend::WebHost::Current()) host->Type(text);
}
EMSCRIPTEN_KEEPALIVE void retroray_leave_confirmed() {
  if (frontend::WebHost* host = frontend::WebHost::Current()) host->LeaveConfirmed();
}
EMSCRIPTEN_KEEPALIVE int retroray_unsaved_changes() {
  frontend::WebHost* host = frontend::WebHost::Current();
  return host && host->unsavedChanges && host->unsavedChanges() ? 1 : 0;
}
// The text the editor holds, as a save would write it, and the name of the
// scene file it belongs to; valid until the next call. The text is bytes, its
// count from retroray_scene_text_size: a character of the DOS code page is no
// UTF-8, and a line may even hold a zero.
EMSCRIPTEN_KEEPALIVE const char* retroray_scene_text() {
  frontend::WebHost* host = frontend::WebHost::Current();
  sceneTextBytes = host && host->sceneText ? host->sceneText() : std::string();
  return sceneTextBytes.data();
}
EMSCRIPTEN_KEEPALIVE int retroray_scene_text_size() {
  return static_cast<int>(sceneTextBytes.size());
}
EMSCRIPTEN_KEEPALIVE const char* retroray_scene_file_name() {
  static std::string name;
  frontend::WebHost* host = frontend::WebHost::Current();
  name = host && host->sceneFileName ? host->sceneFileName() : std::string();
  return name.c_str();
}
// The camera, for a link to the picture; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* retroray_camera_text() {
  static std::string text;
  frontend::WebHost* host = frontend::WebHost::Current();
  text = host && host->cameraText ? host->cameraText() : std::string();
  return text.c_str();
}
// The screen's scaling into the page's room (screen_scaling.h): enlargement
// and shown size, four numbers; valid until the next call.
EMSCRIPTEN_KEEPALIVE const int* retroray_scale_screen(int roomWidth, int roomHeight, int width,
                                                      int height, int wholeOnly) {
  static int out[4];
  const frontend::ScreenScaling s =
      frontend::ScaleScreen(roomWidth, roomHeight, width, height, wholeOnly != 0);
  out[0] = s.preX;
  out[1] = s.preY;
  out[2] = s.shownWidth;
  out[3] = s.shownHeight;
  return out;
}
EMSCRIPTEN_KEEPALIVE void retroray_stop() {
  if (frontend::WebHost* host = frontend::WebHost::Current()) host->Stop();
}
}

namespace frontend {
namespace {

constexpr auto kFrame = std::chrono::microseconds(16667);
constexpr auto kBusyFrame = std::chrono::milliseconds(50);
constexpr unsigned kPollsPerClock = 1024;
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
  // Shift+Tab leaves the screen for the page's controls, so that the keyboard
  // alone can get out of it (the program has no use for a back tab).
  if (e->shiftKey && std::strcmp(e->key, "Tab") == 0) return EM_FALSE;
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
  if (e->button == 0) host.MouseDown();
  return EM_TRUE;
}

// Anywhere on the page: a button let go outside the canvas is up.
EM_BOOL OnMouseUp(int, const EmscriptenMouseEvent* e, void* userData) {
  HostOf(userData).SetButtons(e->buttons);
  return EM_FALSE;
}

}  // namespace

WebHost* WebHost::current_ = nullptr;

// Keys come from the canvas only: while a control of the page has the focus,
// Tab, Enter, Space and the arrows are that control's.
WebHost::WebHost(platform::EmulatedPc& pc) : pc_(pc) {
  const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  current_ = this;
  emscripten_set_keydown_callback(kCanvas, this, EM_FALSE, OnKeyDown);
  emscripten_set_mousemove_callback(kCanvas, this, EM_FALSE, OnMouseMove);
  emscripten_set_mousedown_callback(kCanvas, this, EM_FALSE, OnMouseDown);
  emscripten_set_mouseup_callback(document, this, EM_FALSE, OnMouseUp);
  Present();
}

WebHost::~WebHost() {
  const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  emscripten_set_keydown_callback(kCanvas, nullptr, EM_FALSE, nullptr);
  emscripten_set_mousemove_callback(kCanvas, nullptr, EM_FALSE, nullptr);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, nullptr);
  emscripten_set_mouseup_callback(document, nullptr, EM_FALSE, nullptr);
  retroray_set_waiting(0);
  current_ = nullptr;
}

bool WebHost::Key(const char* key, bool withModifier) {
  // Keys held with Ctrl, Alt or Meta belong to the browser (reload, copy,
  // switching tabs); the program has no use for them.
  if (withModifier) return false;
  // Esc in the editor leaves the program: with changes not saved, the page
  // asks first, and passes it on (LeaveConfirmed) only when told to.
  if (std::strcmp(key, "Escape") == 0 && pc_.AtEditorCycleRead() && unsavedChanges &&
      unsavedChanges()) {
    retroray_ask_leave();
    return true;
  }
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

void WebHost::MouseDown() {
  // While a finished picture waits for a key, a click on it is that key.
  if (state_ == State::kPicture) {
    pc_.PushSpecialKey(platform::SpecialKey::kEnter);
    return;
  }
  // A press and release between two status reads must still be seen.
  pc_.Click();
}

void WebHost::Type(const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\r' && c[1] == '\n') continue;  // one Enter for a CR LF
    if (*c == '\n' || *c == '\r') {
      pc_.PushSpecialKey(platform::SpecialKey::kEnter);
    } else if (*c >= 32 && *c <= 126) {
      pc_.PushKey(static_cast<std::uint8_t>(*c));
    }
  }
}

void WebHost::LeaveConfirmed() { pc_.PushSpecialKey(platform::SpecialKey::kEsc); }

void WebHost::WorkStarted() {
  workSinceEditor_ = true;
  pass_ = 0;
  SetState(State::kBusy);
}

void WebHost::ShowPass(int pass, int passes) {
  if (pass == pass_) return;
  pass_ = pass;
  retroray_show_pass(pass, passes);
}

void WebHost::SetState(State state) {
  if (state == state_) return;
  state_ = state;
  static constexpr const char* kNames[] = {"", "editor", "busy", "picture"};
  retroray_set_state(kNames[static_cast<int>(state)]);
}

void WebHost::MoveMouse(long x, long y) {
  // The canvas is the picture (the page keeps it 4:3), so its size on the page
  // maps straight onto the driver's 0..639 x 0..199.
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  if (cssWidth < 1 || cssHeight < 1) return;
  // The page gives the pointer in whole CSS pixels from the canvas's corner,
  // cut down from where it is: the middle of that CSS pixel is the nearest
  // guess, and a click on the middle of a screen pixel lands on that pixel
  // whatever the enlargement (the canvas may sit at a fraction of a pixel).
  const double dx = (static_cast<double>(x) + 0.5) * 640 / cssWidth;
  const double dy = (static_cast<double>(y) + 0.5) * 200 / cssHeight;
  // Clamped before the conversion: a position far off the canvas must not
  // overflow an int; the driver clamps to its own range after.
  const auto clamp = [](double v) { return v < -1 ? -1 : v > 1000 ? 1000 : static_cast<int>(v); };
  pc_.SetMouseDriverPosition(clamp(dx), clamp(dy));
}

void WebHost::SetButtons(unsigned short buttons) {
  pc_.SetMouseButtons((buttons & 1) != 0, (buttons & 2) != 0);
}

bool WebHost::ScreenChanged() {
  const platform::VideoMode mode = pc_.Mode();
  std::span<const std::uint8_t> memory;
  std::span<const std::uint8_t> dac;
  if (mode == platform::VideoMode::kVga13) {
    memory = pc_.FrameBuffer();
    // The DAC's entries are three bytes each, with nothing between them.
    static_assert(sizeof(platform::DacTable) == 3 * 256);
    dac = {reinterpret_cast<const std::uint8_t*>(pc_.Dac().data()), sizeof(platform::DacTable)};
  } else if (mode == platform::VideoMode::kVesa111) {
    memory = pc_.VideoMemory().first(std::size_t{2} * platform::EmulatedPc::kVesaWidth *
                                     platform::EmulatedPc::kVesaHeight);
  }
  if (mode == shownMode_ && shownBytes_.size() == memory.size() + dac.size() &&
      std::equal(memory.begin(), memory.end(), shownBytes_.begin()) &&
      std::equal(dac.begin(), dac.end(), shownBytes_.begin() + memory.size())) {
    return false;
  }
  shownMode_ = mode;
  shownBytes_.assign(memory.begin(), memory.end());
  shownBytes_.insert(shownBytes_.end(), dac.begin(), dac.end());
  return true;
}

void WebHost::Present() {
  lastFrame_ = Clock::now();
  // An editor waiting for input redraws the same picture every cycle, and a
  // render between two showings may have changed nothing the screen shows:
  // the canvas is drawn again only for a screen that has changed.
  if (!ScreenChanged() && presentedOnce_) return;
  presentedOnce_ = true;
  const auto [width, height] = pc_.CaptureSize();
  rgba_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  pc_.CaptureRowsRgba(0, height, rgba_.data());
  retroray_show_frame(rgba_.data(), width, height);
}

void WebHost::Pump() {
  // The renderers poll after every block, a few hundred thousand times a
  // render: reading the clock at each would cost more than the blocks.
  if (beforeInput) beforeInput();
  if (++pollsSinceClock_ < kPollsPerClock) return;
  pollsSinceClock_ = 0;
  const Clock::time_point now = Clock::now();
  if (now - lastTurn_ < kFrame) return;
  lastTurn_ = now;
  // The browser gets its turn every frame, but while the program works the
  // screen is shown less often: each showing costs the program's thread the
  // time of a few hundred blocks, which the renderers' helpers would wait for.
  if (now - lastFrame_ >= kBusyFrame) Present();
  retroray_yield();
}

void WebHost::Idle() {
  if (beforeInput) beforeInput();
  // Only here, where the program waits: a render is never cut off midway.
  if (stopRequested_) throw platform::ProgramEnd{0};
  // The editor's own waits (its cycle, a field, a question) are the editor;
  // the first wait after a render or preview is the finished picture.
  if (pc_.AtEditorCycleRead()) workSinceEditor_ = false;
  SetState(workSinceEditor_ ? State::kPicture : State::kEditor);
  Present();
  if (state_ == State::kEditor && editorFirstWaits) {
    // Once the editor is on the screen: the page shows it first.
    const std::function<void()> once = std::move(editorFirstWaits);
    editorFirstWaits = nullptr;
    once();
  }
  // One frame per idle turn: the loop waiting for input leaves the core to
  // the browser until the next frame is due.
  const auto wait =
      std::chrono::duration_cast<std::chrono::milliseconds>(lastFrame_ + kFrame - Clock::now());
  retroray_set_waiting(1);
  emscripten_sleep(static_cast<unsigned>(wait.count() > 0 ? wait.count() : 0));
  retroray_set_waiting(0);
}

}  // namespace frontend
