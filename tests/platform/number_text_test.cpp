/*
 * Checks the two parsers that turn text into a number: CoordinateNumber for values with a
 * fraction, and WholeNumber for integers between bounds the caller passes. Text that is out of
 * range or holds anything besides the number must give nullopt, not a clamped or partly read
 * value.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// What the command line and a camera path take as a coordinate or an angle:
// the number and nothing else, within the editor's fields' range.
TEST(NumberText, ACoordinateIsTheWholeTextWithinTheFieldsRange) {
  struct Case {
    std::string text;
    std::optional<double> value;
  } cases[] = {
      {"12", 12.0},
      {"-2.5", -2.5},
      {"+3", 3.0},
      {"1e2", 100.0},
      {".5", 0.5},
      {"32767", 32767.0},
      {"-32768", -32768.0},
      {"32767.5", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"++1", std::nullopt},
      {"+-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"0x10", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"1e-400", std::nullopt},
      {"1e400", std::nullopt},
      {std::string("1\0"
                   "2",
                   3),
       std::nullopt},
      {"12abc", std::nullopt},
  };
  for (const Case& c : cases) {
    // Comparing optionals covers both outcomes: a number must match exactly, and an expected
    // nullopt fails if the text is accepted.
    EXPECT_EQ(platform::CoordinateNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumberText, AWholeNumberIsTheWholeTextWithinItsBounds) {
  EXPECT_EQ(platform::WholeNumber("7", 0, 10), 7);
  EXPECT_EQ(platform::WholeNumber("-3", -5, 0), -3);
  EXPECT_EQ(platform::WholeNumber("11", 0, 10), std::nullopt);
  // The plus sign that CoordinateNumber takes in "+3" is refused here, and so is "7.0", though its
  // value is whole.
  EXPECT_EQ(platform::WholeNumber("+7", 0, 10), std::nullopt);
  EXPECT_EQ(platform::WholeNumber("7.0", 0, 10), std::nullopt);
  EXPECT_EQ(platform::WholeNumber("99999999999", 0, 10), std::nullopt);
}

}  // namespace
