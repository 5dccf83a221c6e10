// The readers of whole numbers in configuration values and caller scripts: which texts are
// numbers, and their values at the ends of the digits' ranges and of the widths.
#include "pc/host/machine/number_reader.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace std::string_view_literals;

enum class Base { Decimal, Hex };

TEST(NumberTextTest, ReadsOnlyWholeNumbersOfTheirBaseAndWidth) {
  struct Case {
    Base base;
    std::string_view text;
    size_t mostDigits;
    bool read;
    uint32_t value;
  } cases[] = {
      {Base::Decimal, "0", 9, true, 0},
      {Base::Decimal, "0009", 4, true, 9},
      {Base::Decimal, "999999999", 9, true, 999999999},
      {Base::Decimal, "1234567890", 9, false, 0},
      {Base::Decimal, "12345", 4, false, 0},
      {Base::Decimal, "", 9, false, 0},
      {Base::Decimal, "1a", 9, false, 0},
      {Base::Decimal, "A", 9, false, 0},
      {Base::Decimal, "/", 9, false, 0},
      {Base::Decimal, ":", 9, false, 0},
      {Base::Decimal, "+1", 9, false, 0},
      {Base::Decimal, "-1", 9, false, 0},
      {Base::Decimal, " 1", 9, false, 0},
      {Base::Decimal, "1 ", 9, false, 0},
      {Base::Decimal, "1\0"sv, 9, false, 0},
      {Base::Hex, "0", 4, true, 0},
      {Base::Hex, "09", 2, true, 0x09},
      {Base::Hex, "aF", 2, true, 0xAF},
      {Base::Hex, "Fa", 2, true, 0xFA},
      {Base::Hex, "2e8", 4, true, 0x2E8},
      {Base::Hex, "FFFF", 4, true, 0xFFFF},
      {Base::Hex, "ffffffff", 8, true, 0xFFFFFFFF},
      {Base::Hex, "10000", 4, false, 0},
      {Base::Hex, "100", 2, false, 0},
      {Base::Hex, "", 4, false, 0},
      {Base::Hex, "g", 4, false, 0},
      {Base::Hex, "G", 4, false, 0},
      {Base::Hex, "@", 4, false, 0},
      {Base::Hex, "`", 4, false, 0},
      {Base::Hex, "/", 4, false, 0},
      {Base::Hex, ":", 4, false, 0},
      {Base::Hex, "0x41", 4, false, 0},
      {Base::Hex, "41h", 4, false, 0},
      {Base::Hex, "-1", 4, false, 0},
      {Base::Hex, "4\0"sv, 4, false, 0},
  };
  for (const Case& c : cases) {
    uint32_t value = 0;
    const bool read = c.base == Base::Decimal ? HostReadDecimal(c.text, c.mostDigits, &value)
                                              : HostReadHex(c.text, c.mostDigits, &value);
    const std::string shown(c.text);
    EXPECT_EQ(read, c.read) << shown << " in " << c.mostDigits << " digits";
    if (c.read) {
      EXPECT_EQ(value, c.value) << shown;
    }
  }
}

}  // namespace
