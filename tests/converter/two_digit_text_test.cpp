#include "converter/two_digit_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(TwoDigitTextTest, PadsOneDigitWithZero) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {45, "45"}, {1996, "1996"}, {65535, "65535"}};
  for (const auto& [value, text] : cases) {
    ShortString<5> result = TwoDigitText(value);
    EXPECT_EQ(std::string(result.Data(), result.Length()), text) << value;
  }
}

}  // namespace
