#include "runtime/number_text.h"

namespace {

constexpr uint8_t kMaxDigits = 10;  // 4294967295

// Writes the digits of `value` backwards from the end of `digits`; returns how many.
uint8_t FormatDigits(uint32_t value, char (&digits)[kMaxDigits]) {
  uint8_t count = 0;
  do {
    digits[kMaxDigits - 1 - count] = static_cast<char>('0' + value % 10);
    value /= 10;
    ++count;
  } while (value != 0);
  return count;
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
