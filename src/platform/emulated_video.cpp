// The video BIOS of the emulated PC (interrupt 0x10): mode sets, the VESA
// functions 0x4F00/01/02/05, and the memory at segment 0xA000.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "platform/emulated_pc.h"
#include "platform/vga_palette.h"

namespace platform {
namespace {

constexpr std::uint16_t kVesaOk = 0x004F;
constexpr std::uint16_t kVesaFailed = 0x014F;

constexpr std::uint8_t High(std::uint16_t r) { return static_cast<std::uint8_t>(r >> 8); }
constexpr std::uint8_t Low(std::uint16_t r) { return static_cast<std::uint8_t>(r & 0xFF); }

}  // namespace

EmulatedPc::EmulatedPc() : dac_(StandardVgaPalette()) {
  KeysChanged();
  VideoChanged();
}

int EmulatedPc::BiosCallCount(std::uint16_t ax) const {
  return static_cast<int>(std::count_if(biosCalls_.begin(), biosCalls_.end(),
                                        [ax](const BiosCall& call) { return call.in.ax == ax; }));
}

void EmulatedPc::Interrupt10(RegisterBlock& regs, bool loadSegments) {
  if (recordBios_) biosCalls_.push_back({regs, loadSegments});
  switch (High(regs.ax)) {
    case 0x00:
      SetBiosMode(Low(regs.ax));
      return;
    case 0x4F:
      // Without a VESA BIOS nothing answers function 0x4F: the registers come
      // back as they went in, so ax is never 0x004F.
      if (vesa_ == VesaSupport::kNone) return;
      switch (Low(regs.ax)) {
        case 0x00:
          VesaControllerInfo(regs, loadSegments);
          return;
        case 0x01:
          VesaModeInfo(regs, loadSegments);
          return;
        case 0x02:
          VesaSetMode(regs);
          return;
        case 0x05:
          VesaWindow(regs);
          return;
        default:
          regs.ax = kVesaFailed;
          return;
      }
    default:
      // Functions this machine does not offer leave the registers unchanged.
      return;
  }
}

// Function 0x00: al is the mode, bit 7 set keeps the screen memory. A mode the
// machine does not have is ignored and the screen stays as it was.
void EmulatedPc::SetBiosMode(std::uint8_t al) {
  const bool keepMemory = (al & 0x80) != 0;
  switch (al & 0x7F) {
    case 0x13:
      mode_ = VideoMode::kVga13;
      VideoChanged();
      if (!keepMemory) std::fill(frameBuffer_.begin(), frameBuffer_.end(), std::uint8_t{0});
      dac_ = StandardVgaPalette();
      dacIndex_ = 0;
      dacComponent_ = 0;
      textRow_ = 0;
      return;
    case 0x03:
      mode_ = VideoMode::kText;
      VideoChanged();
      return;
    default:
      return;
  }
}

// The information calls fill in a block at es:di, which only the form with
// segment registers hands over: without it es is not the caller's, and this
// machine writes nowhere. Only the defined fields are written; the rest of the
// caller's 256 bytes stays as it was.
void EmulatedPc::VesaControllerInfo(RegisterBlock& regs, bool loadSegments) {
  regs.ax = kVesaOk;
  if (!loadSegments) return;
  const std::uint16_t es = regs.es, di = regs.di;
  const auto at = [di](int field) { return static_cast<std::uint16_t>(di + field); };
  constexpr std::string_view kSignature = "VESA";
  constexpr std::string_view kOem = "EMULATED PC VGA";  // a C string at byte 40
  constexpr int kModeListField = 32, kOemField = 40;
  for (std::size_t i = 0; i < kSignature.size(); ++i) {
    WriteMemory(es, at(static_cast<int>(i)), static_cast<std::uint8_t>(kSignature[i]));
  }
  WriteWord(es, at(4), 0x0102);  // version 1.2
  WriteWord(es, at(6), at(kOemField));
  WriteWord(es, at(8), es);
  WriteWord(es, at(10), 0);  // capabilities: a fixed 6-bit DAC
  WriteWord(es, at(12), 0);
  WriteWord(es, at(14), at(kModeListField));
  WriteWord(es, at(16), es);
  WriteWord(es, at(18), static_cast<std::uint16_t>(kVideoMemoryBytes / kBankBytes));
  // The modes offered, ended by 0xFFFF.
  WriteWord(es, at(kModeListField), vesa_ == VesaSupport::kFull ? kVesaMode : 0xFFFF);
  WriteWord(es, at(kModeListField + 2), 0xFFFF);
  for (std::size_t i = 0; i < kOem.size(); ++i) {
    WriteMemory(es, at(kOemField + static_cast<int>(i)), static_cast<std::uint8_t>(kOem[i]));
  }
}

void EmulatedPc::VesaModeInfo(RegisterBlock& regs, bool loadSegments) {
  const bool offered = regs.cx == kVesaMode && vesa_ == VesaSupport::kFull;
  regs.ax = offered ? kVesaOk : kVesaFailed;
  if (!offered || !loadSegments) return;
  const std::uint16_t es = regs.es, di = regs.di;
  const auto at = [di](int field) { return static_cast<std::uint16_t>(di + field); };
  WriteWord(es, at(0), 0x001B);           // supported, extended fields, colour, graphics
  WriteMemory(es, at(2), 0x07);           // window A exists and can be read and written
  WriteMemory(es, at(3), 0x00);           // no window B
  WriteWord(es, at(4), 64);               // granularity, KB: positions are 64 KB apart
  WriteWord(es, at(6), 64);               // window size, KB
  WriteWord(es, at(8), 0xA000);           // window A segment
  WriteWord(es, at(16), kVesaWidth * 2);  // bytes per scan line
  WriteWord(es, at(18), kVesaWidth);
  WriteWord(es, at(20), kVesaHeight);
  constexpr std::uint8_t kTail[] = {
      8, 16, 1, 16, 1, 6, 0, 0, 1,   // cell, planes, bits, banks, direct colour
      5, 11, 6, 5,  5, 0, 0, 0, 0};  // red, green, blue sizes and positions
  for (std::size_t i = 0; i < std::size(kTail); ++i) {
    WriteMemory(es, at(22 + static_cast<int>(i)), kTail[i]);
  }
}

// bx: the mode number in bits 0..8, bit 14 asks for the linear frame buffer
// (not offered: only the 64 KB window is), bit 15 keeps video memory.
void EmulatedPc::VesaSetMode(RegisterBlock& regs) {
  const std::uint16_t mode = regs.bx & 0x01FF;
  const bool linear = (regs.bx & 0x4000) != 0;
  const bool keepMemory = (regs.bx & 0x8000) != 0;
  if (mode < 0x100 && !linear) {  // the standard VGA modes through the VESA call
    SetBiosMode(static_cast<std::uint8_t>(mode | (keepMemory ? 0x80 : 0)));
    regs.ax = kVesaOk;
    return;
  }
  if (mode != kVesaMode || linear || vesa_ != VesaSupport::kFull) {
    regs.ax = kVesaFailed;
    return;
  }
  mode_ = VideoMode::kVesa111;
  if (!keepMemory && !videoMemoryZero_) {
    std::fill(videoMemory_.begin(), videoMemory_.end(), std::uint8_t{0});
  }
  videoMemoryZero_ = false;  // written from now on
  window_ = 0;
  VideoChanged();
  regs.ax = kVesaOk;
}

// bh 0 sets window bl's position to dx, bh 1 reads it into dx; only window A
// (bl 0) exists. Positions are in 64 KB units.
void EmulatedPc::VesaWindow(RegisterBlock& regs) {
  if (Low(regs.bx) != 0 || High(regs.bx) > 1) {
    regs.ax = kVesaFailed;
    return;
  }
  if (High(regs.bx) == 0) {
    window_ = regs.dx;
    VideoChanged();
  } else {
    regs.dx = window_;
  }
  regs.ax = kVesaOk;
}

std::uint8_t EmulatedPc::ReadA000(std::uint16_t offset) const {
  switch (mode_) {
    case VideoMode::kVga13:
      return offset < kFrameBufferBytes ? frameBuffer_[offset] : 0;
    case VideoMode::kVesa111: {
      if (window_ >= kVideoMemoryBytes / kBankBytes) return 0;
      return videoMemory_[window_ * kBankBytes + offset];
    }
    case VideoMode::kText:
      break;
  }
  return 0;
}

void EmulatedPc::WriteA000(std::uint16_t offset, std::uint8_t value) {
  switch (mode_) {
    case VideoMode::kVga13:
      if (offset < kFrameBufferBytes) frameBuffer_[offset] = value;
      return;
    case VideoMode::kVesa111:
      if (window_ < kVideoMemoryBytes / kBankBytes)
        videoMemory_[window_ * kBankBytes + offset] = value;
      return;
    case VideoMode::kText:
      return;
  }
}

std::span<std::uint8_t> EmulatedPc::WindowMemory() {
  switch (mode_) {
    case VideoMode::kVga13:
      return frameBuffer_;
    case VideoMode::kVesa111:
      if (window_ >= kVideoMemoryBytes / kBankBytes) return {};
      return std::span<std::uint8_t>(videoMemory_).subspan(window_ * kBankBytes, kBankBytes);
    case VideoMode::kText:
      break;
  }
  return {};
}

}  // namespace platform
