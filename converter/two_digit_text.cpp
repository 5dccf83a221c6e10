#include "converter/two_digit_text.h"

#include "runtime/number_text.h"

ShortString<5> TwoDigitText(uint16_t value) {
  ShortString<5> text;
  if (value < 10) text.Append('0');
  AppendDecimalUnsigned(text, value);
  return text;
}
