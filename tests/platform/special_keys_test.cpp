// The special keys' table: every key found by its name in any case, and the
// codes each puts in the emulated keyboard's queue as the BIOS gives them.
#include "platform/special_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <string>

#include "platform/emulated_pc.h"

namespace platform {
namespace {

TEST(SpecialKeys, EachNameInAnyCaseQueuesItsCodes) {
  struct Case {
    SpecialKey key;
    std::deque<std::uint8_t> queued;
  };
  const Case cases[] = {
      {SpecialKey::kEnter, {13}},   {SpecialKey::kEsc, {27}},       {SpecialKey::kBackspace, {8}},
      {SpecialKey::kTab, {9}},      {SpecialKey::kSpace, {' '}},    {SpecialKey::kUp, {0, 72}},
      {SpecialKey::kDown, {0, 80}}, {SpecialKey::kLeft, {0, 75}},   {SpecialKey::kRight, {0, 77}},
      {SpecialKey::kHome, {0, 71}}, {SpecialKey::kEnd, {0, 79}},    {SpecialKey::kPgUp, {0, 73}},
      {SpecialKey::kPgDn, {0, 81}}, {SpecialKey::kInsert, {0, 82}}, {SpecialKey::kDelete, {0, 83}},
  };
  ASSERT_EQ(std::size(cases), std::size(kSpecialKeys));
  for (const Case& c : cases) {
    const std::string name(CodeOf(c.key).name);
    std::string lower = name, upper = name;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const std::string& spelt : {name, lower, upper}) {
      EXPECT_EQ(SpecialKeyNamed(spelt), c.key) << spelt;
    }
    EmulatedPc pc;
    pc.PushSpecialKey(c.key);
    EXPECT_EQ(pc.KeyQueue(), c.queued) << name;
  }
}

TEST(SpecialKeys, OtherNamesAreNoKey) {
  for (const char* name : {"", "F1", "Escape", "PageUp", "Ente", "Enterr", "Up "}) {
    EXPECT_EQ(SpecialKeyNamed(name), std::nullopt) << '"' << name << '"';
  }
}

// The list scripts' messages give and the README's input scripts table names.
TEST(SpecialKeys, NamesInTheTablesOrder) {
  EXPECT_EQ(SpecialKeyNames(),
            "Enter Esc Backspace Tab Space Up Down Left Right Home End PgUp PgDn Insert Delete");
}

}  // namespace
}  // namespace platform
