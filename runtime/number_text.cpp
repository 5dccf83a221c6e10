#include "runtime/number_text.h"

namespace {

constexpr uint8_t kMaxDigits = 10;  // 4294967295

// "00", "01" ... "99": two digits a division.
struct DigitPairs {
  char chars[200];
};

constexpr DigitPairs MakeDigitPairs() {
  DigitPairs pairs{};
  for (int n = 0; n < 100; ++n) {
    pairs.chars[2 * n] = static_cast<char>('0' + n / 10);
    pairs.chars[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}

constexpr DigitPairs kDigitPairs = MakeDigitPairs();

// Writes the digits of `value` backwards from the end of `digits`, two a step; returns how
// many.
uint8_t FormatDigits(uint32_t value, char (&digits)[kMaxDigits]) {
  uint8_t at = kMaxDigits;
  while (value >= 100) {
    const uint32_t pair = value % 100;
    value /= 100;
    at = static_cast<uint8_t>(at - 2);
    digits[at] = kDigitPairs.chars[2 * pair];
    digits[at + 1] = kDigitPairs.chars[2 * pair + 1];
  }
  if (value >= 10) {
    at = static_cast<uint8_t>(at - 2);
    digits[at] = kDigitPairs.chars[2 * value];
    digits[at + 1] = kDigitPairs.chars[2 * value + 1];
  } else {
    digits[--at] = static_cast<char>('0' + value);
  }
  return static_cast<uint8_t>(kMaxDigits - at);
}

// The magnitude of `value`; INT32_MIN gives 2147483648.
uint32_t Magnitude(int32_t value) {
  return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

uint8_t DigitCount(uint32_t value) {
  uint8_t count = 1;
  while (value >= 10) {
    value /= 10;
    ++count;
  }
  return count;
}

}  // namespace

void AppendDecimalUnsigned(ShortStringBase& text, uint32_t value) {
  char digits[kMaxDigits];
  uint8_t count = FormatDigits(value, digits);
  text.Append(digits + kMaxDigits - count, count);
}

void AppendDecimal(ShortStringBase& text, int32_t value) {
  if (value < 0) text.Append('-');
  AppendDecimalUnsigned(text, Magnitude(value));
}

uint8_t DecimalLength(int32_t value) {
  return static_cast<uint8_t>(DigitCount(Magnitude(value)) + (value < 0 ? 1 : 0));
}

ShortString<11> NumberText(int32_t value) {
  ShortString<11> text;
  AppendDecimal(text, value);
  return text;
}
