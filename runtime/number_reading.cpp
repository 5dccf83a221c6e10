#include "runtime/number_reading.h"

// Decimal and hexadecimal digits ("$" in front) alike must give a value in the signed
// 32-bit range, down to -2147483648: "-$10" is -16, "$7FFFFFFF" the largest value, and
// "$FFFFFFFF" (4294967295) is out of range and gives 0. The value is built in unsigned
// arithmetic and checked before each step, so no step overflows.
namespace {

constexpr uint32_t kMaxPositive = 2147483647u;
constexpr uint32_t kMaxNegative = 2147483648u;
constexpr uint8_t kSafeDigits = 9;  // 999999999 is below kMaxPositive

// The digit's value in base 16, or 16 for a character that is no hexadecimal digit.
uint8_t HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return static_cast<uint8_t>(ch - '0');
  if (ch >= 'A' && ch <= 'F') return static_cast<uint8_t>(ch - 'A' + 10);
  if (ch >= 'a' && ch <= 'f') return static_cast<uint8_t>(ch - 'a' + 10);
  return 16;
}

bool ReadDecimal(const char* chars, uint8_t count, uint32_t limit, uint32_t* value) {
  const uint32_t limitTens = limit / 10;
  const uint32_t limitUnits = limit % 10;
  uint32_t result = 0;
  for (uint8_t i = 0; i < count; ++i) {
    char ch = chars[i];
    if (ch < '0' || ch > '9') return false;
    uint32_t digit = static_cast<uint32_t>(ch - '0');
    if (result > limitTens || (result == limitTens && digit > limitUnits)) return false;
    result = result * 10 + digit;
  }
  *value = result;
  return true;
}

bool ReadHexadecimal(const char* chars, uint8_t count, uint32_t limit, uint32_t* value) {
  uint32_t result = 0;
  for (uint8_t i = 0; i < count; ++i) {
    uint8_t digit = HexDigit(chars[i]);
    if (digit > 15 || result > (limit - digit) >> 4) return false;
    result = (result << 4) | digit;
  }
  *value = result;
  return true;
}

}  // namespace

int32_t ReadNumber(const ShortStringBase& text) {
  return ReadNumber(text.Data(), text.Length());
}

int32_t ReadNumber(const char* chars, uint8_t length) {
  int32_t value = 0;
  TryReadNumber(chars, length, &value);
  return value;
}

bool TryReadNumber(const char* chars, uint8_t length, int32_t* value) {
  // Most texts are a few plain digits: up to nine of them cannot leave the range.
  if (length != 0 && length <= kSafeDigits) {
    uint32_t result = 0;
    uint8_t i = 0;
    while (i < length && chars[i] >= '0' && chars[i] <= '9')
      result = result * 10 + static_cast<uint32_t>(chars[i++] - '0');
    if (i == length) {
      *value = static_cast<int32_t>(result);
      return true;
    }
  }
  *value = 0;
  uint8_t i = 0;
  while (i < length && chars[i] == ' ') ++i;

  bool negative = false;
  if (i < length && (chars[i] == '+' || chars[i] == '-')) {
    negative = chars[i] == '-';
    ++i;
  }
  bool hexadecimal = false;
  if (i < length && chars[i] == '$') {
    hexadecimal = true;
    ++i;
  }
  if (i == length) return false;

  const char* digits = chars + i;
  uint8_t count = static_cast<uint8_t>(length - i);
  uint32_t magnitude = 0;
  const uint32_t limit = negative ? kMaxNegative : kMaxPositive;
  bool ok = hexadecimal ? ReadHexadecimal(digits, count, limit, &magnitude)
                        : ReadDecimal(digits, count, limit, &magnitude);
  if (!ok) return false;
  uint32_t pattern = negative ? 0u - magnitude : magnitude;
  // The two's complement pattern as a signed value, without an out-of-range conversion.
  *value =
      pattern <= kMaxPositive ? static_cast<int32_t>(pattern) : -static_cast<int32_t>(~pattern) - 1;
  return true;
}
