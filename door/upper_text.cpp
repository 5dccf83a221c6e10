#include "door/upper_text.h"

char UpperChar(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

String255 UpperText(const ShortStringBase& text) {
  String255 upper(text);
  for (uint8_t i = 0; i < upper.Length(); ++i) upper.Set(i, UpperChar(upper.At(i)));
  return upper;
}
