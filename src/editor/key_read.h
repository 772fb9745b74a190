// Whole keys from the keyboard queue. The queue gives an extended key as two
// codes, 0 and then the scan code; these reads take both, so a scan code is
// never mistaken for a typed character (72 for "H" after Up, for instance).
//
// Header-only so that scene saving, below the editor, reads keys the same way.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/machine.h"
#include "shell/console.h"

namespace editor {

struct Key {
  bool extended = false;  // code is a scan code (platform::scan), else a character
  std::uint8_t code = 0;
};

constexpr std::uint8_t kEnterKey = 13;
constexpr std::uint8_t kEscKey = 27;
constexpr std::uint8_t kBackspaceKey = 8;

inline Key CompleteKey(platform::Machine& m, std::uint8_t first) {
  if (first != 0) return Key{false, first};
  // The scan code is queued together with its 0; a missing one reads as scan
  // code 0, which no key uses.
  return Key{true, shell::PollKey(m).value_or(0)};
}

// The read of a loop that waits for input: no key gives nothing.
inline std::optional<Key> ReadKey(platform::Machine& m) {
  const auto first = shell::PollKeyIdle(m);
  if (!first) return std::nullopt;
  return CompleteKey(m, *first);
}

// Waits (idle) until a key comes.
inline Key WaitForWholeKey(platform::Machine& m) { return CompleteKey(m, shell::WaitForKey(m)); }

}  // namespace editor
