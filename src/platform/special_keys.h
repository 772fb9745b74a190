// The keys that give no text, in one table: each key's name (as input
// scripts write it, in any case) and what the emulated keyboard's queue
// receives for it, one character code or, for an extended key, 0 and then
// its scan code. Every front end maps its own names for keys onto these: the
// window its key symbols, the web page the names of its key events, the
// scripts these names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace platform {

enum class SpecialKey : std::uint8_t {
  kEnter,
  kEsc,
  kBackspace,
  kTab,
  kSpace,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kInsert,
  kDelete,
};

struct SpecialKeyCode {
  SpecialKey key;
  std::string_view name;
  std::uint8_t code;  // the character, or the scan code of an extended key
  bool extended;
};

// In the order of SpecialKey.
inline constexpr SpecialKeyCode kSpecialKeys[] = {
    {SpecialKey::kEnter, "Enter", 13, false},
    {SpecialKey::kEsc, "Esc", 27, false},
    {SpecialKey::kBackspace, "Backspace", 8, false},
    {SpecialKey::kTab, "Tab", 9, false},
    {SpecialKey::kSpace, "Space", ' ', false},
    {SpecialKey::kUp, "Up", scan::kUp, true},
    {SpecialKey::kDown, "Down", scan::kDown, true},
    {SpecialKey::kLeft, "Left", scan::kLeft, true},
    {SpecialKey::kRight, "Right", scan::kRight, true},
    {SpecialKey::kHome, "Home", scan::kHome, true},
    {SpecialKey::kEnd, "End", scan::kEnd, true},
    {SpecialKey::kPgUp, "PgUp", scan::kPgUp, true},
    {SpecialKey::kPgDn, "PgDn", scan::kPgDn, true},
    {SpecialKey::kInsert, "Insert", scan::kInsert, true},
    {SpecialKey::kDelete, "Delete", scan::kDelete, true},
};

constexpr bool EveryKeyAtItsPlace() {
  for (std::size_t i = 0; i < std::size(kSpecialKeys); ++i) {
    if (static_cast<std::size_t>(kSpecialKeys[i].key) != i) return false;
  }
  return true;
}
static_assert(EveryKeyAtItsPlace(), "kSpecialKeys is in the order of SpecialKey");

constexpr const SpecialKeyCode& CodeOf(SpecialKey key) {
  return kSpecialKeys[static_cast<std::size_t>(key)];
}

// The key of that name in any case ("pgup" is PgUp), if there is one.
std::optional<SpecialKey> SpecialKeyNamed(std::string_view name);

// Every name, in the table's order, separated by blanks (for messages).
std::string SpecialKeyNames();

}  // namespace platform
