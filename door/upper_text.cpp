#include "door/upper_text.h"

#include "runtime/number_text.h"

String255 UpperText(const ShortStringBase& text) {
  String255 upper(text);
  for (uint8_t i = 0; i < upper.Length(); ++i) {
    char ch = upper.At(i);
    if (ch >= 'a' && ch <= 'z') upper.Set(i, static_cast<char>(ch - 'a' + 'A'));
  }
  return upper;
}

ShortString<11> NumberText(int32_t value) {
  ShortString<11> text;
  AppendDecimal(text, value);
  return text;
}
