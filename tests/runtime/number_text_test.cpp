#include "runtime/number_text.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>

namespace {

std::string Text(const ShortStringBase& text) {
  return std::string(text.Data(), text.Length());
}

struct DecimalCase {
  int32_t value;
  const char* text;
};

constexpr DecimalCase kDecimalCases[] = {
    {0, "0"},
    {7, "7"},
    {-7, "-7"},
    {9, "9"},
    {10, "10"},
    {-10, "-10"},
    {99, "99"},
    {100, "100"},
    {49500, "49500"},
    {65535, "65535"},
    {1000000000, "1000000000"},
    {2147483647, "2147483647"},
    {INT32_MIN, "-2147483648"},
};

TEST(AppendDecimal, TextAndLengthTable) {
  for (const DecimalCase& c : kDecimalCases) {
    String255 text("x=");
    AppendDecimal(text, c.value);
    EXPECT_EQ(Text(text), std::string("x=") + c.text) << c.value;
    EXPECT_EQ(DecimalLength(c.value), std::string(c.text).size()) << c.value;
  }
}

TEST(AppendDecimal, UnsignedTakesTheWholeRange) {
  String255 text;
  AppendDecimalUnsigned(text, 4294967295u);
  text.Append(' ');
  AppendDecimalUnsigned(text, 0);
  text.Append(' ');
  AppendDecimalUnsigned(text, 2147483648u);
  EXPECT_EQ(Text(text), "4294967295 0 2147483648");
}

TEST(AppendDecimal, KeepsTheFirstDigitsThatFit) {
  ShortString<4> text("ab");
  AppendDecimal(text, 1234);
  EXPECT_EQ(Text(text), "ab12");
  ShortString<2> negative;
  AppendDecimal(negative, -987);
  EXPECT_EQ(Text(negative), "-9");
}

}  // namespace
