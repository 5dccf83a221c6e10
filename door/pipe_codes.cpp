#include "door/bbs_colour.h"
#include "door/colour_codes.h"
#include "door/door_state.h"
#include "door/sgr.h"

namespace {

constexpr TextField kPipeBbsColours[] = {Config::BbsColour1, Config::BbsColour2, Config::BbsColour3,
                                         Config::BbsColour4};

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

}  // namespace

void ReplacePipeCodes(ShortStringBase& text) {
  String255 input(text);
  String255 out;
  uint8_t start = 0;  // the remaining input begins here
  for (;;) {
    int bar = -1;
    for (int i = start; i < input.Length(); ++i) {
      if (input.At(static_cast<uint8_t>(i)) == '|') {
        bar = i;
        break;
      }
    }
    if (bar < 0) break;
    const char* rest = input.Data() + start;
    bool code = bar + 2 < input.Length() && IsDigit(input.At(static_cast<uint8_t>(bar + 1)), '5') &&
                IsDigit(input.At(static_cast<uint8_t>(bar + 2)), '9');
    if (!code) {
      out.Append(rest, static_cast<size_t>(bar + 1 - start));
      start = static_cast<uint8_t>(bar + 1);
      continue;
    }
    out.Append(rest, static_cast<size_t>(bar - start));
    uint8_t n = static_cast<uint8_t>((input.At(static_cast<uint8_t>(bar + 1)) - '0') * 10 +
                                     (input.At(static_cast<uint8_t>(bar + 2)) - '0'));
    if (DoorState.AnsiEnabled) AppendPipeReplacement(out, n);
    start = static_cast<uint8_t>(bar + 3);
  }
  out.Append(input.Data() + start, static_cast<size_t>(input.Length() - start));
  text.Assign(out);
}
