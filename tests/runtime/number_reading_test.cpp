#include "runtime/number_reading.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <utility>

namespace {

struct NumberCase {
  const char* text;
  int32_t value;
};

constexpr NumberCase kNumberCases[] = {
    // Plain decimal, blanks in front, signs.
    {"0", 0},
    {"5000", 5000},
    {"   42", 42},
    {"+7", 7},
    {"-7", -7},
    {"  -0", 0},
    {"007", 7},
    {"0000000000002147483647", 2147483647},
    // Edges of the signed 32-bit range.
    {"2147483647", 2147483647},
    {"2147483648", 0},
    {"-2147483648", INT32_MIN},
    {"-2147483649", 0},
    {"4294967296", 0},
    {"99999999999", 0},
    // Hexadecimal, either case; a 32-bit pattern taken as signed; the sign applies after.
    {"$1F", 31},
    {"$1f", 31},
    {"$aBcDeF", 0xABCDEF},
    {"$0", 0},
    {"  $10", 16},
    {"-$10", -16},
    {"+$10", 16},
    {"$7FFFFFFF", 2147483647},
    // Hexadecimal values outside the signed range give 0, as decimal ones do.
    {"$80000000", 0},
    {"$FFFFFFFF", 0},
    {"$ffffffff", 0},
    {"-$FFFFFFFF", 0},
    {"-$80000000", INT32_MIN},
    {"-$80000001", 0},
    {"$00000000FF", 255},
    {"$100000000", 0},
    {"$123456789", 0},
    // Nothing but a sign or a "$", or nothing at all.
    {"", 0},
    {"   ", 0},
    {"+", 0},
    {"-", 0},
    {"$", 0},
    {"-$", 0},
    // Anything after the digits, or before them, spoils the number.
    {"12 ", 0},
    {"12a", 0},
    {"1 2", 0},
    {"1678 cps", 0},
    {"a12", 0},
    {"- 5", 0},
    {"+-5", 0},
    {"--5", 0},
    {"$-5", 0},
    {"$ 5", 0},
    {"5$", 0},
    {"$G", 0},
    {"$1G", 0},
    {"0x10", 0},
    {"12.5", 0},
    {"1e3", 0},
};

TEST(ReadNumber, Table) {
  for (const NumberCase& c : kNumberCases) {
    String255 text(c.text);
    EXPECT_EQ(ReadNumber(text), c.value) << "text \"" << c.text << "\"";
  }
}

// TryReadNumber gives the same values, and says whether the text was a number at all.
TEST(ReadNumber, TryReadNumberAgreesWithTheTable) {
  for (const NumberCase& c : kNumberCases) {
    int32_t value = -1;
    const bool number =
        TryReadNumber(c.text, static_cast<uint8_t>(std::string(c.text).size()), &value);
    EXPECT_EQ(value, c.value) << "text \"" << c.text << "\"";
    EXPECT_TRUE(number || c.value == 0) << "text \"" << c.text << "\"";
  }
}

TEST(ReadNumber, TryReadNumberTellsZeroFromNoNumber) {
  const std::pair<const char*, bool> cases[] = {
      {"0", true},    {"  -0", true},   {"$0", true},          {"000", true},
      {"", false},    {"   ", false},   {"+", false},          {"$", false},
      {"12 ", false}, {"0 cps", false}, {"2147483648", false}, {"$80000000", false},
  };
  for (const auto& c : cases) {
    int32_t value = -1;
    EXPECT_EQ(TryReadNumber(c.first, static_cast<uint8_t>(std::string(c.first).size()), &value),
              c.second)
        << "text \"" << c.first << "\"";
    EXPECT_EQ(value, 0) << "text \"" << c.first << "\"";
  }
}

TEST(ReadNumber, BlanksFillingTheWholeTextBeforeTheDigit) {
  std::string chars(254, ' ');
  chars += '9';
  String255 text(chars.c_str());
  ASSERT_EQ(text.Length(), 255);
  EXPECT_EQ(ReadNumber(text), 9);
}

TEST(ReadNumber, ReadsOnlyTheLengthNotTheCharactersBehindIt) {
  String255 text("1234");
  text.Truncate(2);
  EXPECT_EQ(ReadNumber(text), 12);
}

}  // namespace
