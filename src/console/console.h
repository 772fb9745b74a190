// The console services the program calls, on top of the platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/machine.h"
#include "platform/special_keys.h"

namespace console {

// Never waits; an extended key comes as 0 and then its scan code.
std::optional<std::uint8_t> PollKey(platform::Machine& m);
// PollKey for loops that wait for input (editor cycle, fields, key waits).
std::optional<std::uint8_t> PollKeyIdle(platform::Machine& m);
// Polls (idle) until a key comes and returns it.
std::uint8_t WaitForKey(platform::Machine& m);

// Whole keys. The queue gives an extended key as two codes, 0 and then the
// scan code; these reads take both, so a scan code is never mistaken for a
// typed character (72 for "H" after Up), and one key press ends one render
// pass or one wait, not the next one too.
struct Key {
  bool extended = false;  // code is a scan code (platform::scan), else a character
  std::uint8_t code = 0;
};

constexpr std::uint8_t kEnterKey = platform::CodeOf(platform::SpecialKey::kEnter).code;
constexpr std::uint8_t kEscKey = platform::CodeOf(platform::SpecialKey::kEsc).code;
constexpr std::uint8_t kBackspaceKey = platform::CodeOf(platform::SpecialKey::kBackspace).code;

// PollWholeKey's call of PollKey.
std::optional<Key> PollWholeKeyNow(platform::Machine& m);
// The renderers' check between blocks (PollKey): a waiting key, taken whole.
// Inline: with nothing to poll (the common case) it costs one load.
inline std::optional<Key> PollWholeKey(platform::Machine& m) {
  if (m.keyboard.NothingToPoll()) return std::nullopt;
  return PollWholeKeyNow(m);
}
// The read of a loop that waits for input (PollKeyIdle): no key gives nothing.
std::optional<Key> ReadKey(platform::Machine& m);
// ReadKey for the editor's read at the end of each cycle (PollKeyEditorCycle).
std::optional<Key> ReadEditorCycleKey(platform::Machine& m);
// Waits (idle) until a key comes and takes it whole.
Key WaitForWholeKey(platform::Machine& m);
// VGA 320x200 with 256 colours: all pixels 0, the standard palette loaded.
void SetGraphicsMode(platform::Machine& m);
void SetTextMode(platform::Machine& m);
void ClearScreen(platform::Machine& m);
void PrintAt(platform::Machine& m, char c);
std::uint8_t ReadPixel(platform::Machine& m, int x, int y);
// Frame buffer byte at 320*y + x of the VGA mode.
std::uint8_t ReadFrameBuffer(platform::Machine& m, std::uint16_t offset);
void WriteFrameBuffer(platform::Machine& m, std::uint16_t offset, std::uint8_t value);
void PrintLine(platform::Machine& m, std::string_view text);
// Closes files and ends the program at once with `status`.
[[noreturn]] void EndProgram(platform::Machine& m, int status = 0);

}  // namespace console
