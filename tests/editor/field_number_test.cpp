// The value of a number field's text.
#include <gtest/gtest.h>

#include <string>

#include "editor/input_fields.h"

namespace editor {
namespace {

// Reading stops at the first character after the optional minus that is not a digit, so "12-3"
// gives 12 and "--5" gives 0. Results are held to the 16-bit range: "32768" gives 32767 and
// "-32769" gives -32768, however many digits follow.
TEST(ReadFieldNumber, ReadsAnOptionalMinusThenDigitsAndSaturates) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"", 0},
      {"-", 0},
      {"42", 42},
      {"-7", -7},
      {"007", 7},
      {"12-3", 12},
      {"--5", 0},
      {"5-", 5},
      {"-0", 0},
      {"32767", 32767},
      {"32768", 32767},
      {"-32768", -32768},
      {"-32769", -32768},
      {"99999", 32767},
      {"-99999", -32768},
      {"123456789012345678901234567890", 32767},
      {"-000000000000000000000001", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadFieldNumber(c.text), c.value) << "text=" << c.text;
}

}  // namespace
}  // namespace editor
