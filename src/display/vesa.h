// The VESA high-colour display: detecting the VESA BIOS, switching to the
// 640x480 5:6:5 mode and back to VGA, and 16-bit pixels through the 64 KB
// window at segment 0xA000, with the window moved only when a pixel lies in
// another 64 KB bank.
#pragma once

#include <algorithm>
#include <cstdint>

#include "display/display_state.h"
#include "platform/machine.h"
#include "tracer/trace.h"

namespace display {

constexpr std::int16_t kHighColourMode = 0x111;  // 640x480, 5 red, 6 green, 5 blue bits
constexpr std::uint16_t kVesaOk = 0x004F;        // ax after a VESA call that succeeded

// Detects the VESA BIOS and sets the high-colour mode, or prints why not and
// ends the program.
void InitVesaDisplay(VesaScreen s);
// True when a VESA BIOS answers the controller-information call.
bool DetectVesa(platform::Machine& m);
// Sets the screen size for the mode (even if the BIOS then refuses it) and
// asks the BIOS for the mode; true when it is set, the window then at bank 0.
bool SetVesaMode(VesaScreen s, std::int16_t mode);
// Back to the VGA 320x200 256-colour mode through the BIOS.
void RestoreVgaMode(platform::Machine& m);

// Red 0..31, green 0..63, blue 0..31 as one 16-bit pixel.
constexpr std::uint16_t PackPixel565(tracer::RayColor c) {
  return static_cast<std::uint16_t>(c.red * 2048 + c.green * 32 + c.blue);
}
// Makes the window show video-memory bank `bank` (a BIOS call) and records it.
void MoveWindow(VesaScreen s, std::int16_t bank);

// Moves the window to the 64 KB bank holding `offset` unless it shows that bank
// already (the BIOS call is the dear part of a pixel access); returns the
// offset within the window.
inline std::uint16_t SelectBank(VesaScreen s, std::uint32_t offset) {
  constexpr std::uint32_t kBankBytes = 65536;
  const std::uint32_t bank = offset / kBankBytes;
  const auto bank16 = static_cast<std::int16_t>(bank);
  if (bank16 != s.vesa.CurrentBank) MoveWindow(s, bank16);
  return static_cast<std::uint16_t>(offset - bank * kBankBytes);
}

// `offset` is the pixel's byte offset in video memory (always even, so both
// bytes lie in one bank); the low byte goes first. Inline: the renderer writes
// every pixel of every pass through it.
inline void WritePixel565(VesaScreen s, std::uint32_t offset, std::uint16_t value) {
  const std::uint16_t window = SelectBank(s, offset);
  platform::Video& video = s.machine.video;
  video.WriteA000(window, static_cast<std::uint8_t>(value & 0xFF));
  video.WriteA000(static_cast<std::uint16_t>(window + 1), static_cast<std::uint8_t>(value >> 8));
}
// `count` pixels of one value from the byte offset `offset` on, as `count`
// WritePixel565 calls would store them: the window moves exactly where theirs
// would (at the first pixel of each further bank), and each piece of the run
// within one bank is one string store.
inline void WritePixelRun565(VesaScreen s, std::uint32_t offset, std::uint16_t value,
                             std::uint32_t count) {
  constexpr std::uint32_t kBankBytes = 65536;
  platform::Video& video = s.machine.video;
  while (count > 0) {
    const std::uint16_t window = SelectBank(s, offset);
    // Pixels start at even offsets, so a bank holds a whole number of them.
    const std::uint32_t inBank = std::min(count, (kBankBytes - window) / 2);
    video.FillA000Words(window, value, inBank);
    offset += 2 * inBank;
    count -= inBank;
  }
}
// The colour of pixel (x, y) of the current VESA screen; the exact inverse of
// PackPixel565.
// Inline: the renderer reads back a quarter of the blocks of every pass.
inline tracer::RayColor ReadPixel565(VesaScreen s, std::int16_t x, std::int16_t y) {
  // Computed as a 32-bit value; the renderer only asks for pixels on the screen.
  const auto offset = static_cast<std::uint32_t>((std::int32_t{y} * s.screen.ScreenWidth + x) * 2);
  const std::uint16_t window = SelectBank(s, offset);
  const platform::Video& video = s.machine.video;
  const int word = video.ReadA000Word(window);
  const int lo = word & 0xFF;
  const int hi = word >> 8;
  return tracer::RayColor{static_cast<std::int16_t>((hi / 8) & 31),
                          static_cast<std::int16_t>((hi & 7) * 8 + ((lo / 32) & 7)),
                          static_cast<std::int16_t>(lo & 31)};
}

}  // namespace display
