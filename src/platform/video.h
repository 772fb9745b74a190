// The video hardware of the PC as the program reaches it: the video BIOS
// (software interrupt 0x10), the memory at segment 0xA000, and the console text
// output of the BIOS teletype.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace platform {

// The ten 16-bit registers of a software-interrupt call, in and out.
struct RegisterBlock {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, flags = 0, ds = 0, es = 0;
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
  // at 0xA000 are dropped, as single writes there would be. Inline, like
  // ReadA000Word: the renderers store and read back every block through them.
  void FillA000Words(std::uint16_t offset, std::uint16_t value, std::uint32_t count) {
    if (offset >= a000_.size()) return;
    // The bytes of the run that lie in the memory; an odd last one is the low
    // byte of a word whose high byte falls past the end.
    const std::size_t bytes = std::min<std::size_t>(std::size_t{2} * count, a000_.size() - offset);
    std::uint8_t* p = a000_.data() + offset;
    const std::uint8_t word[2] = {static_cast<std::uint8_t>(value & 0xFF),
                                  static_cast<std::uint8_t>(value >> 8)};
    // Whole words as 16-bit stores (the compiler joins them into wider ones).
    const std::size_t words = bytes / 2;
    for (std::size_t i = 0; i < words; ++i) std::memcpy(p + 2 * i, word, 2);
    if (bytes % 2 != 0) p[bytes - 1] = word[0];
  }
  // A string move (rep movsw) of `count` 16-bit words, each low byte first,
  // to `offset` on; bytes past the end of the memory are dropped as with
  // FillA000Words.
  void WriteA000Words(std::uint16_t offset, const std::uint16_t* words, std::uint32_t count) {
    if (offset >= a000_.size()) return;
    const std::size_t bytes = std::min<std::size_t>(std::size_t{2} * count, a000_.size() - offset);
    std::uint8_t* p = a000_.data() + offset;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(p, words, bytes);  // the words' bytes are in that order already
    } else {
      for (std::size_t i = 0; i < bytes; ++i) {
        p[i] = static_cast<std::uint8_t>(i % 2 == 0 ? words[i / 2] & 0xFF : words[i / 2] >> 8);
      }
    }
  }
  // The bytes at `offset` and `offset` + 1 as one 16-bit value, low byte first.
  std::uint16_t ReadA000Word(std::uint16_t offset) const {
    return static_cast<std::uint16_t>(A000Byte(offset) |
                                      A000Byte(static_cast<std::uint16_t>(offset + 1)) << 8);
  }

  // BIOS teletype output of one character at text row 1, column 1, in the
  // mode's default colour on colour 0 (an 8x8 cell at pixels 0..7, 0..7).
  virtual void PrintAt(char c) = 0;
  // A line of text on the current screen (and echoed to the host's console,
  // so a user sees a message that ends the program).
  virtual void PrintLine(std::string_view text) = 0;

 protected:
  // The memory at 0xA000 as the current mode and window show it (empty where
  // they show none), for the inline accesses; the implementation sets it at
  // every change of either, and the memory must stay where it is meanwhile.
  void SetA000Memory(std::span<std::uint8_t> memory) { a000_ = memory; }

 private:
  std::uint8_t A000Byte(std::uint16_t offset) const {
    return offset < a000_.size() ? a000_[offset] : std::uint8_t{0};
  }

  std::span<std::uint8_t> a000_;
};

}  // namespace platform
