// Looking up the special keys by name.
#include "platform/special_keys.h"

namespace platform {
namespace {

// Folds ASCII letters only, whatever the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameInAnyCase(std::string_view a, std::string_view b) {
  // Equal lengths keep b[i] in range below and stop a mere beginning, such as "Pg", from matching
  // "PgUp".
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<SpecialKey> SpecialKeyNamed(std::string_view name) {
  for (const SpecialKeyCode& k : kSpecialKeys) {
    if (SameInAnyCase(k.name, name)) return k.key;
  }
  return std::nullopt;
}

std::string SpecialKeyNames() {
  std::string names;
  for (const SpecialKeyCode& k : kSpecialKeys) {
    // A blank goes before every name but the first, so none trails.
    if (!names.empty()) names += ' ';
    names += k.name;
  }
  return names;
}

}  // namespace platform
