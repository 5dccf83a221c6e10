/*
 * Turns short digit strings into unsigned numbers. Both public readers share one loop and differ
 * only in the base; the caller's value is written only once the entire text has proved good.
 */
#include "pc/host/machine/number_reader.h"

namespace {

// The digit's value in `base` (10 or 16), or -1 where it is none.
int DigitIn(char ch, uint32_t base) {
  int digit = -1;
  if (ch >= '0' && ch <= '9') digit = ch - '0';
  if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
  return digit < static_cast<int>(base) ? digit : -1;
}

bool ReadNumber(std::string_view text, size_t mostDigits, uint32_t base, uint32_t* value) {
  if (text.empty() || text.size() > mostDigits) return false;
  uint32_t result = 0;
  for (char ch : text) {
    const int digit = DigitIn(ch, base);
    if (digit < 0) return false;
    // Hex 2E8 goes 2, 46, 744. Only the digit limit keeps this from wrapping.
    result = result * base + static_cast<uint32_t>(digit);
  }
  *value = result;
  return true;
}

}  // namespace

bool HostReadDecimal(std::string_view text, size_t mostDigits, uint32_t* value) {
  return ReadNumber(text, mostDigits, 10, value);
}

bool HostReadHex(std::string_view text, size_t mostDigits, uint32_t* value) {
  return ReadNumber(text, mostDigits, 16, value);
}
