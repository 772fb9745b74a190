// VESA output through the video BIOS (interrupt 0x10): functions 0x4F00
// (controller information), 0x4F01 (mode information), 0x4F02 (set mode),
// 0x4F05 (window position) and the VGA set-mode call for mode 0x13.
#include "display/vesa.h"

#include "console/console.h"

namespace display {
namespace {

constexpr std::uint16_t kControllerInfo = 0x4F00;
constexpr std::uint16_t kModeInfo = 0x4F01;
constexpr std::uint16_t kSetMode = 0x4F02;
constexpr std::uint16_t kWindowPosition = 0x4F05;
constexpr std::uint16_t kVgaMode13 = 0x0013;

// Ending the program because the display cannot be set up is a failure, so the
// exit status says so.
constexpr int kDisplayFailureStatus = 1;

// The 256 bytes (128 words, zeroed) the information calls hand the BIOS in
// es:di, made for one call and released right after it.
class InfoBuffer {
 public:
  static constexpr std::uint16_t kParagraphs = 256 / 16;

  explicit InfoBuffer(platform::Memory& memory)
      : memory_(memory), segment_(memory.AllocateMemory(kParagraphs)) {
    if (!Valid()) return;
    for (int i = 0; i < 256; ++i) memory_.WriteMemory(segment_, static_cast<std::uint16_t>(i), 0);
  }
  ~InfoBuffer() {
    if (Valid()) memory_.FreeMemory(segment_);
  }
  InfoBuffer(const InfoBuffer&) = delete;
  InfoBuffer& operator=(const InfoBuffer&) = delete;

  bool Valid() const { return segment_ != 0; }
  void PassIn(platform::RegisterBlock& regs) const {
    regs.es = segment_;
    regs.di = 0;
  }

 private:
  platform::Memory& memory_;
  std::uint16_t segment_;
};

}  // namespace

void InitVesaDisplay(VesaScreen s) {
  platform::Machine& m = s.machine;
  if (!DetectVesa(m)) {
    console::PrintLine(m, "Error:  Cannot detect VESA.");
    console::EndProgram(m, kDisplayFailureStatus);
  }
  if (!SetVesaMode(s, kHighColourMode)) {
    console::PrintLine(m, "Error:  Screen mode not available.");
    console::EndProgram(m, kDisplayFailureStatus);
  }
}

bool DetectVesa(platform::Machine& m) {
  const InfoBuffer buffer(m.memory);
  // Without a buffer the BIOS would write its answer to wherever es:di point,
  // so it is not asked; there is then no VESA display to use.
  if (!buffer.Valid()) return false;
  platform::RegisterBlock regs;
  regs.ax = kControllerInfo;
  buffer.PassIn(regs);
  m.video.Interrupt10(regs, true);
  return regs.ax == kVesaOk;  // nothing in the buffer is read
}

bool SetVesaMode(VesaScreen s, std::int16_t mode) {
  // The high-colour mode is the only one the program sets, so its size is the
  // one recorded; it stays recorded even when the BIOS refuses the mode.
  s.screen.ScreenWidth = 640;
  s.screen.ScreenHeight = 480;
  s.screen.ScreenMaxX = static_cast<std::int16_t>(s.screen.ScreenWidth - 1);
  s.screen.ScreenMaxY = static_cast<std::int16_t>(s.screen.ScreenHeight - 1);

  platform::Video& video = s.machine.video;
  const InfoBuffer buffer(s.machine.memory);
  // The answer is not examined, so without a buffer the call is left out.
  if (buffer.Valid()) {
    platform::RegisterBlock info;
    info.ax = kModeInfo;
    info.cx = static_cast<std::uint16_t>(mode);
    buffer.PassIn(info);
    video.Interrupt10(info, true);
  }

  // A bank number goes to the BIOS unchanged: the window granularity is taken
  // to be 64 KB, as it is for the emulated display.
  s.vesa.BankFactor = 1;

  // No flag bits: the BIOS clears video memory and keeps the windowed access.
  platform::RegisterBlock set;
  set.ax = kSetMode;
  set.bx = static_cast<std::uint16_t>(mode);
  video.Interrupt10(set, false);
  if (set.ax != kVesaOk) return false;
  s.vesa.CurrentBank = 0;
  return true;  // the buffer is released here
}

void RestoreVgaMode(platform::Machine& m) {
  platform::RegisterBlock regs;
  regs.ax = kVgaMode13;
  m.video.Interrupt10(regs, false);
}

void MoveWindow(VesaScreen s, std::int16_t bank) {
  s.vesa.CurrentBank = bank;
  platform::RegisterBlock regs;
  regs.ax = kWindowPosition;
  regs.bx = 0;  // window A, set position
  regs.dx = static_cast<std::uint16_t>(bank * s.vesa.BankFactor);
  s.machine.video.Interrupt10(regs, false);
}

}  // namespace display
