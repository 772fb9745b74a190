// NextWord and the number reader of the scene text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/next_word.h"
#include "scene/value_reader.h"

namespace scene {
namespace {

// Checks how scene text becomes values: NextWord cuts the first word off a text, and the readers
// turn a word into a double, a float or an integer held to the 16-bit range. Each reader takes the
// longest number at the start of the word and gives 0 when there is none, so no input is an error.
// Most tests are tables of words with the exact result expected.
TEST(NextWord, SplitsAtTheFirstBlankOrKeepsTheText) {
  struct Case {
    std::string in, word, rest;
  };
  const Case cases[] = {
      {"position 1 2 3", "position", "1 2 3"},
      {"5", "5", "5"},  // no blank: the whole text, left in place
      {"", "", ""},
      {" 2 3", "", "2 3"},  // a leading blank gives an empty word
      {"1  2", "1", " 2"},
      {"a ", "a", ""},
      {"tab\there x", "tab\there", "x"},  // only the blank separates words
  };
  for (const auto& c : cases) {
    // NextWord shortens its argument in place, so each case works on a copy.
    std::string text = c.in;
    EXPECT_EQ(NextWord(text), c.word) << "in=\"" << c.in << "\"";
    EXPECT_EQ(text, c.rest) << "in=\"" << c.in << "\"";
  }
}

TEST(ReadNumber, ReadsTheLongestNumberAtTheStart) {
  struct Case {
    const char* word;
    double value;
  };
  // An exponent without digits is dropped, so "1e+" reads as 1. "0x10" stops at the x and gives 0,
  // and "inf" and "nan" count as words without a number.
  const Case cases[] = {
      {"0", 0},        {"12", 12}, {"-7", -7},    {"+3", 3},         {"2.5", 2.5},  {".5", 0.5},
      {"-.25", -0.25}, {"5.", 5},  {"1e3", 1000}, {"1.5e-2", 0.015}, {"2e+2", 200}, {"5.e1", 50},
      {"1e", 1},       {"1e+", 1}, {"3x", 3},     {"1.2.3", 1.2},    {"4-5", 4},    {"--1", 0},
      {"-", 0},        {".", 0},   {"", 0},       {"abc", 0},        {"e5", 0},     {"radius", 0},
      {"inf", 0},      {"nan", 0}, {"0x10", 0},   {"1,5", 1},        {"00012", 12}, {"1E2", 100},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadNumber(c.word), c.value) << "word=" << c.word;
}

TEST(ReadNumber, HugeAndTinyValuesRoundAsIeeeArithmeticDoes) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(ReadNumber("1e999"), kInf);
  EXPECT_EQ(ReadNumber("-1e999"), -kInf);
  EXPECT_EQ(ReadNumber("1e-999"), 0.0);
  EXPECT_EQ(ReadNumber("0.0001e-400"), 0.0);
  // This exponent does not fit in 64 bits, and must still give infinity instead of wrapping.
  EXPECT_EQ(ReadNumber("1e99999999999999999999"), kInf);
  EXPECT_EQ(ReadNumber(std::string(400, '9')), kInf);
}

TEST(ReadFloat, BeyondTheRangeIsInfiniteAndBelowItZeroWithSubnormalsKept) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kMax = std::numeric_limits<float>::max();
  constexpr float kTiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    const char* word;
    float value;
  };
  // The cases sit on both sides of the rounding limits. Half the smallest subnormal is about
  // 7.006e-46, so 7.1e-46 rounds up to it and 7e-46 down to 0.
  const Case cases[] = {
      {"1e39", kInf},          {"-1e39", -kInf},       {"1e999", kInf},   {"3.4028235e38", kMax},
      {"3.40282356e38", kMax}, {"3.4028236e38", kInf}, {"1e-40", 1e-40f}, {"1.4e-45", kTiny},
      {"-1.4e-45", -kTiny},    {"7.1e-46", kTiny},     {"7e-46", 0.0f},   {"1e-60", 0.0f},
      {"0e999", 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadFloat(c.word), c.value) << "word=" << c.word;
  // Zeros keep their sign.
  EXPECT_TRUE(std::signbit(ReadFloat("-1e-60")));
  // The comparison above takes 0 and -0 as equal, so the sign needs its own check.
  EXPECT_FALSE(std::signbit(ReadFloat("1e-60")));
  // An infinity reads into an integer field as the end of the range.
  EXPECT_EQ(ReadInteger("1e999"), 32767);
  EXPECT_EQ(ReadInteger("-1e999"), -32768);
}

TEST(NumberLength, ThePartOfTheWordThatIsRead) {
  struct Case {
    const char* word;
    std::size_t length;
  };
  // The count takes in a sign, a closing point and a complete exponent, but not the bare e of
  // "1e".
  const Case cases[] = {{"12", 2}, {"-2.5e3", 6}, {"1,5", 1}, {"1e", 1}, {"abc", 0},
                        {"", 0},   {"-", 0},      {".5", 2},  {"5.", 2}, {"3x", 1}};
  for (const Case& c : cases) EXPECT_EQ(NumberLength(c.word), c.length) << "word=" << c.word;
}

// A double cannot hold the final 1 of the long decimal below. Going through one would leave an
// exact tie, which rounds to the even 1.0 instead of the next float.
TEST(ReadFloat, RoundsOnceToSinglePrecision) {
  EXPECT_EQ(ReadFloat("0.1"), 0.1f);
  EXPECT_EQ(ReadFloat("-20.7"), -20.7f);
  EXPECT_EQ(ReadFloat("3.4028234e38"), std::numeric_limits<float>::max());
  // Halfway between 1 and the next float, and a hair above: rounded from the
  // decimal, not through a double.
  EXPECT_EQ(ReadFloat("1.00000005960464477539062500000000001"), std::nextafter(1.0f, 2.0f));
}

TEST(ReadInteger, RoundsHalvesToEvenAndClamps) {
  struct Case {
    const char* word;
    int value;
  };
  // Rounding comes before the limit: 32767.5 goes to the even 32768 and is then held at 32767.
  // 65536 must not wrap to 0.
  const Case cases[] = {
      {"2.5", 2},         {"3.5", 4},         {"-2.5", -2},       {"-3.5", -4},
      {"2.6", 3},         {"0.5", 0},         {"1.5", 2},         {"31", 31},
      {"-0.4", 0},        {"x", 0},           {"32767", 32767},   {"32767.4", 32767},
      {"32767.5", 32767}, {"40000", 32767},   {"-32768", -32768}, {"-40000", -32768},
      {"1e9", 32767},     {"-1e999", -32768}, {"65536", 32767},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadInteger(c.word), c.value) << "word=" << c.word;
}

}  // namespace
}  // namespace scene
