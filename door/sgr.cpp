#include "door/sgr.h"

namespace {

constexpr char kEscape = 27;
constexpr uint8_t kBlinkBase = 128;
constexpr uint8_t kBrightBase = 8;

}  // namespace

ShortString<10> ForegroundSgr(uint8_t colour) {
  ShortString<10> text;
  text.Append(kEscape);
  text.Append('[');
  if (colour >= kBlinkBase) {
    colour = static_cast<uint8_t>(colour - kBlinkBase);
    text.Append("5;");
  } else {
    text.Append("0;");
  }
  if (colour >= kBrightBase) {
    colour = static_cast<uint8_t>(colour - kBrightBase);
    text.Append("1;");
  }
  text.Append('3');
  text.Append(AnsiDigits[colour & 7]);
  return text;
}

ShortString<5> BackgroundSgr(uint8_t colour, bool semicolonForm) {
  ShortString<5> text;
  if (semicolonForm) {
    text.Append(";4");
  } else {
    text.Append(kEscape);
    text.Append("[4");
  }
  text.Append(AnsiDigits[colour & 7]);
  return text;
}
