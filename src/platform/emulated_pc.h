// The emulated PC: the video BIOS with VGA mode 0x13, the text mode and the
// VESA high-colour mode 0x111 behind a 64 KB bank window, the DAC palette
// ports, the BIOS key queue, the mouse driver and the conventional memory DOS
// allocates buffers from. Plain state that front ends drive and tests
// inspect; not thread-safe (the program calls it from one thread).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_files.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/ports.h"
#include "platform/special_keys.h"
#include "platform/video.h"
#include "platform/zeroed_bytes.h"

namespace platform {

enum class VideoMode { kText, kVga13, kVesa111 };

// What the VESA BIOS offers: a full one, none at all (function 0x4F00 does not
// answer), or one that refuses mode 0x111.
enum class VesaSupport { kFull, kNone, kNoMode111 };

struct DacColor {
  std::uint8_t red = 0, green = 0, blue = 0;  // 6 bits each, 0..63
  friend bool operator==(const DacColor&, const DacColor&) = default;
};
using DacTable = std::array<DacColor, 256>;

// One interrupt 0x10 call as the BIOS received it.
struct BiosCall {
  RegisterBlock in;
  bool loadSegments = false;
};

// One byte written to an I/O port.
struct PortWrite {
  std::uint16_t port = 0;
  std::uint8_t value = 0;
  friend bool operator==(const PortWrite&, const PortWrite&) = default;
};

// The current screen as 8-bit RGB, row by row; 0x0 in text mode.
struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3
};

class EmulatedPc final : public Video,
                         public Ports,
                         public Keyboard,
                         public MouseDriver,
                         public Memory {
 public:
  static constexpr int kVgaWidth = 320, kVgaHeight = 200;
  static constexpr int kFrameBufferBytes = kVgaWidth * kVgaHeight;
  static constexpr int kVesaWidth = 640, kVesaHeight = 480;
  static constexpr std::uint16_t kVesaMode = 0x111;
  static constexpr std::uint32_t kBankBytes = 65536;
  // 640 x 480 x 2 bytes rounded up to whole banks, so the window over the
  // last bank is backed by memory throughout.
  static constexpr std::uint32_t kVideoMemoryBytes = 10 * kBankBytes;
  static constexpr int kMouseMaxX = 639, kMouseMaxY = 199;
  // 640 KB of conventional memory; DOS hands out blocks from segment 0x1000 up
  // (below it lie the interrupt vectors, DOS and the program itself).
  static constexpr std::uint32_t kConventionalBytes = 0xA0000;
  static constexpr std::uint16_t kFirstFreeSegment = 0x1000;

  // The machine starts in text mode, as a PC does when a program starts.
  EmulatedPc();
  // The inline video accesses point into this PC's own memory.
  EmulatedPc(const EmulatedPc&) = delete;
  EmulatedPc& operator=(const EmulatedPc&) = delete;

  // The program's view: this PC's services plus the given file layer.
  Machine Connect(DosFiles& files) { return Machine{*this, *this, *this, *this, files, *this}; }
  // The front end that presents the screen and feeds input; nullptr for none.
  void SetHost(Host* host) {
    host_ = host;
    pumpHost_ = host && host->WantsPump() ? host : nullptr;
    KeysChanged();
  }

  // --- Video (interrupt 0x10 and the memory at 0xA000) ---
  void Interrupt10(RegisterBlock& regs, bool loadSegments) override;
  std::uint8_t ReadA000(std::uint16_t offset) const override;
  void WriteA000(std::uint16_t offset, std::uint8_t value) override;
  void PrintAt(char c) override;
  void PrintLine(std::string_view text) override;

  // --- Ports (the DAC) ---
  void Out(std::uint16_t port, std::uint8_t value) override;

  // --- Keyboard ---
  std::optional<std::uint8_t> PollKey() override;
  std::optional<std::uint8_t> PollKeyIdle() override;
  std::optional<std::uint8_t> PollKeyEditorCycle() override;

  // --- Mouse driver (interrupt 0x33) ---
  void Interrupt33(std::uint16_t& ax, std::uint16_t& bx, std::uint16_t& cx,
                   std::uint16_t& dx) override;

  // --- Memory (conventional memory, DOS allocation) ---
  std::uint16_t AllocateMemory(std::uint16_t paragraphs) override;
  void FreeMemory(std::uint16_t segment) override;
  std::uint8_t ReadMemory(std::uint16_t segment, std::uint16_t offset) const override;
  void WriteMemory(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) override;

  // --- Input from front ends, scripts and tests ---
  void PushKey(std::uint8_t code) {
    keys_.push_back(code);
    KeysChanged();
  }
  // An extended key: 0, then its scan code.
  void PushExtendedKey(std::uint8_t scanCode);
  // A key that gives no text, as its row of the special keys' table says.
  void PushSpecialKey(SpecialKey key) {
    const SpecialKeyCode& k = CodeOf(key);
    if (k.extended) {
      PushExtendedKey(k.code);
    } else {
      PushKey(k.code);
    }
  }
  bool KeyQueueEmpty() const { return keys_.empty(); }
  const std::deque<std::uint8_t>& KeyQueue() const { return keys_; }
  // How many editor cycle reads have begun, and whether the front end's turn
  // in progress is one (for the script runner's screenshots).
  std::uint64_t EditorCycleReads() const { return editorCycleReads_; }
  bool AtEditorCycleRead() const { return atEditorCycleRead_; }
  // Driver coordinates, clamped to 0..639 and 0..199.
  void SetMouseDriverPosition(int x, int y);
  // Pixels of the 320x200 screen: the driver counts two positions per pixel.
  void SetMouseScreenPosition(int x, int y) { SetMouseDriverPosition(2 * x, y); }
  void SetMouseButtons(bool left, bool right);
  // The left button reads as down for exactly one status read, then up.
  void Click() { pendingClick_ = true; }
  int MouseDriverX() const { return mouseX_; }
  int MouseDriverY() const { return mouseY_; }

  // --- Inspection and switches for tests ---
  VideoMode Mode() const { return mode_; }
  std::span<const std::uint8_t> FrameBuffer() const { return frameBuffer_; }
  std::span<const std::uint8_t> VideoMemory() const { return videoMemory_; }
  const DacTable& Dac() const { return dac_; }
  // The 64 KB window onto video memory, in banks (set by function 0x4F05).
  std::uint16_t WindowPosition() const { return window_; }
  void SetVesaSupport(VesaSupport support) { vesa_ = support; }
  void SetMouseInstalled(bool installed) { mouseInstalled_ = installed; }
  // Interrupt 0x10 calls are kept while recording is on, as it is from the
  // start (the tests read them); the program's own run has no reader and
  // turns it off, so that a long session's bank switches are not all kept.
  void RecordBiosCalls(bool on) { recordBios_ = on; }
  // How many interrupt 0x10 calls came in with this ax (e.g. 0x4F05, 0x0013).
  int BiosCallCount(std::uint16_t ax) const;
  int BiosCallTotal() const { return static_cast<int>(biosCalls_.size()); }
  const std::vector<BiosCall>& BiosCalls() const { return biosCalls_; }
  void ClearBiosCalls() { biosCalls_.clear(); }
  // Port writes are kept only while recording is on (tests switch it on).
  void RecordPortWrites(bool on) { recordPorts_ = on; }
  const std::vector<PortWrite>& PortWrites() const { return portWrites_; }
  // How many memory blocks are allocated now.
  int AllocatedBlockCount() const { return static_cast<int>(memoryBlocks_.size()); }
  // Every line given to PrintLine, in order.
  const std::vector<std::string>& PrintedLines() const { return printedLines_; }
  // Whether PrintLine also writes to the host's stdout (on by default).
  void EchoPrintedLines(bool on) { echoLines_ = on; }

  // The screen as a user sees it: 320x200 through the DAC (6-bit channel c
  // becomes (c << 2) | (c >> 4)), 640x480 from 5:6:5 (red and blue
  // (c << 3) | (c >> 2), green (c << 2) | (c >> 4)); nothing in text mode.
  ScreenImage CaptureScreen() const;
  // The same into an image whose buffer is reused (for a window's frames).
  void CaptureScreen(ScreenImage& image) const;
  // The size CaptureScreen gives (0 x 0 in text mode), and `count` of its rows
  // from row `first` into `out` (3 bytes a pixel). Only reads: several
  // threads may capture different rows at once.
  std::pair<int, int> CaptureSize() const;
  void CaptureRows(int first, int count, std::uint8_t* out) const;
  // The same with 4 bytes a pixel, the fourth 255 (opaque), as a web page's
  // canvas takes them.
  void CaptureRowsRgba(int first, int count, std::uint8_t* out) const;

 private:
  template <int kBytesPerPixel>
  void CaptureRowsAs(int first, int count, std::uint8_t* out) const;
  void SetBiosMode(std::uint8_t al);
  void VesaControllerInfo(RegisterBlock& regs, bool loadSegments);
  void VesaModeInfo(RegisterBlock& regs, bool loadSegments);
  void VesaSetMode(RegisterBlock& regs);
  void VesaWindow(RegisterBlock& regs);
  void WriteWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);
  // The memory the 0xA000 window shows in the current mode; empty in text mode
  // or with the window past the end of video memory.
  std::span<std::uint8_t> WindowMemory();
  // After every change of the mode or of the window.
  void VideoChanged() { SetA000Memory(WindowMemory()); }
  void DrawGlyph(char c, int column, int row);
  // After every change of the key queue or of the pump host.
  void KeysChanged() { SetNothingToPoll(keys_.empty() && pumpHost_ == nullptr); }
  std::optional<std::uint8_t> TakeKey();
  void NewTextLine();

  Host* host_ = nullptr;
  Host* pumpHost_ = nullptr;  // host_ when it wants a Pump on every poll
  VideoMode mode_ = VideoMode::kText;
  VesaSupport vesa_ = VesaSupport::kFull;
  ZeroedBytes frameBuffer_{kFrameBufferBytes};
  ZeroedBytes videoMemory_{kVideoMemoryBytes};
  // Whether video memory is still all zero: it is until a VESA mode shows
  // it, so the first mode set need not clear it (and so touch every page).
  bool videoMemoryZero_ = true;
  ZeroedBytes memory_{kConventionalBytes};
  struct MemoryBlock {
    std::uint16_t segment = 0, paragraphs = 0;
  };
  std::vector<MemoryBlock> memoryBlocks_;  // allocated, by segment
  std::uint16_t window_ = 0;
  DacTable dac_{};
  std::uint8_t dacIndex_ = 0;
  int dacComponent_ = 0;  // 0 red, 1 green, 2 blue
  int textRow_ = 0;       // teletype row for PrintLine in mode 0x13
  bool recordBios_ = true;
  std::vector<BiosCall> biosCalls_;
  bool recordPorts_ = false;
  std::vector<PortWrite> portWrites_;
  std::vector<std::string> printedLines_;
  bool echoLines_ = true;
  std::deque<std::uint8_t> keys_;
  std::uint64_t editorCycleReads_ = 0;
  bool atEditorCycleRead_ = false;
  bool mouseInstalled_ = true;
  int mouseX_ = 320, mouseY_ = 100;
  bool leftHeld_ = false, rightHeld_ = false, pendingClick_ = false;
};

}  // namespace platform
