#include "door/bbs_colour.h"
#include "door/colour_codes.h"
#include "door/door_state.h"
#include "door/marked_codes.h"
#include "door/sgr.h"

namespace {

constexpr TextField kPipeBbsColours[] = {Config::BbsColour1, Config::BbsColour2, Config::BbsColour3,
                                         Config::BbsColour4};

constexpr uint8_t kPipeCodeLength = 3;

// Pipe numbers and the colour numbers they stand for.
constexpr uint8_t kLastPlainColour = 15;
constexpr uint8_t kFirstBlinkCode = 20;
constexpr uint8_t kLastBlinkCode = 35;
constexpr uint8_t kBlinkColourBase = 128;
constexpr uint8_t kFirstBackgroundCode = 40;
constexpr uint8_t kLastBackgroundCode = 47;
constexpr uint8_t kFirstBbsColourCode = 51;
constexpr uint8_t kLastBbsColourCode = 54;

bool IsDigit(char ch, char last) {
  return ch >= '0' && ch <= last;
}

// The replacement of pipe number `n` with ANSI on; codes without a meaning give nothing.
void AppendPipeReplacement(ShortStringBase& out, uint8_t n) {
  if (n <= kLastPlainColour) {
    out.Append(ForegroundSgr(n));
    out.Append('m');
  } else if (n >= kFirstBlinkCode && n <= kLastBlinkCode) {
    out.Append(ForegroundSgr(static_cast<uint8_t>(n - kFirstBlinkCode + kBlinkColourBase)));
    out.Append('m');
  } else if (n >= kFirstBackgroundCode && n <= kLastBackgroundCode) {
    out.Append(BackgroundSgr(static_cast<uint8_t>(n - kFirstBackgroundCode), false));
    out.Append('m');
  } else if (n >= kFirstBbsColourCode && n <= kLastBbsColourCode) {
    out.Append(ReadBbsColour(kPipeBbsColours[n - kFirstBbsColourCode]));
  }
}

// "|" and two decimal digits, the first at most 5.
uint8_t ReadPipeCode(const ShortStringBase& text, uint8_t at, ShortStringBase& out) {
  if (at + kPipeCodeLength > text.Length()) return 0;
  char tens = text.At(static_cast<uint8_t>(at + 1));
  char ones = text.At(static_cast<uint8_t>(at + 2));
  if (!IsDigit(tens, '5') || !IsDigit(ones, '9')) return 0;
  if (DoorState.AnsiEnabled)
    AppendPipeReplacement(out, static_cast<uint8_t>((tens - '0') * 10 + (ones - '0')));
  return kPipeCodeLength;
}

}  // namespace

void ReplacePipeCodes(ShortStringBase& text) {
  ReplaceMarkedCodes(text, '|', ReadPipeCode);
}
