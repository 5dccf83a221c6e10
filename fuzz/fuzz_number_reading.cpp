// Number reading: every text gives what a plain model of the rule gives (leading blanks,
// a sign, "$" for hexadecimal, digits making up all of the rest, a value in the signed
// 32-bit range, otherwise 0), and the two entry points agree.
#include <cstdint>

#include "fuzz_support.h"
#include "runtime/number_reading.h"

namespace {

int DigitValue(char ch, int base) {
  int value = 99;
  if (ch >= '0' && ch <= '9') value = ch - '0';
  if (ch >= 'a' && ch <= 'f') value = ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') value = ch - 'A' + 10;
  return value < base ? value : -1;
}

int64_t Model(const char* chars, size_t length) {
  size_t i = 0;
  while (i < length && chars[i] == ' ') ++i;
  bool negative = false;
  if (i < length && (chars[i] == '+' || chars[i] == '-')) negative = chars[i++] == '-';
  int base = 10;
  if (i < length && chars[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == length) return 0;
  int64_t magnitude = 0;
  for (; i < length; ++i) {
    const int digit = DigitValue(chars[i], base);
    if (digit < 0) return 0;
    magnitude = magnitude * base + digit;
    if (magnitude > 2147483648LL) return 0;  // out of range whatever follows
  }
  const int64_t value = negative ? -magnitude : magnitude;
  return value < INT32_MIN || value > INT32_MAX ? 0 : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input{data, size};
  const String255 text = input.Rest();
  const int32_t value = ReadNumber(text);
  FUZZ_CHECK(value == Model(text.Data(), text.Length()));
  FUZZ_CHECK(value == ReadNumber(text.Data(), text.Length()));
  return 0;
}
