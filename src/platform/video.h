// The video hardware of the PC as the program reaches it: the video BIOS
// (software interrupt 0x10), the memory at segment 0xA000, and the console text
// output of the BIOS teletype.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The ten 16-bit registers of a software-interrupt call, in and out.
struct RegisterBlock {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, flags = 0,
                ds = 0, es = 0;
};

class Video {
 public:
  virtual ~Video() = default;

  // Interrupt 0x10. With `loadSegments` the call also loads ds and es from the
  // block (the form used when the BIOS is handed a buffer in es:di). Answers
  // function 0x00 (set mode: 0x13 VGA 320x200x256, 0x03 80-column text) and the
  // VESA functions 0x4F00, 0x4F01, 0x4F02 and 0x4F05.
  virtual void Interrupt10(RegisterBlock& regs, bool loadSegments) = 0;

  // Bytes at segment 0xA000: in mode 0x13 the frame buffer (pixel (x, y) at
  // 320*y + x); in the VESA mode the 64 KB window onto video memory chosen by
  // function 0x4F05. Reads outside any memory give 0, writes are dropped.
  virtual std::uint8_t ReadA000(std::uint16_t offset) const = 0;
  virtual void WriteA000(std::uint16_t offset, std::uint8_t value) = 0;
  // A string store (rep stosw): `count` copies of the 16-bit `value`, low byte
  // first, from `offset` on. Bytes that would lie past the end of the memory
  // at 0xA000 are dropped, as single writes there would be.
  virtual void FillA000Words(std::uint16_t offset, std::uint16_t value, std::uint32_t count) = 0;
  // The bytes at `offset` and `offset` + 1 as one 16-bit value, low byte first.
  virtual std::uint16_t ReadA000Word(std::uint16_t offset) const = 0;

  // BIOS teletype output of one character at text row 1, column 1, in the
  // mode's default colour on colour 0 (an 8x8 cell at pixels 0..7, 0..7).
  virtual void PrintAt(char c) = 0;
  // A line of text on the current screen (and echoed to the host's console,
  // so a user sees a message that ends the program).
  virtual void PrintLine(std::string_view text) = 0;
};

}  // namespace platform
