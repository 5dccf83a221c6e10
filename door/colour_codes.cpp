#include "door/colour_codes.h"

#include "door/door_state.h"

namespace {

struct DefaultColour {
  TextField field;
  uint8_t colour;
};

constexpr DefaultColour kDefaultColours[] = {
    {Config::BbsColour1, 7}, {Config::BbsColour2, 9},  {Config::BbsColour3, 15},
    {Config::BbsColour4, 1}, {Config::BbsColour5, 14}, {Config::BbsColour6, 11},
};

bool IsDecimalDigit(char ch) {
  return ch >= '0' && ch <= '9';
}
bool IsHexDigit(char ch) {
  return IsDecimalDigit(ch) || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}

// The board's colour texts that pipe codes 51..54 and @X codes 91..94 stand for.
constexpr TextField kCodeBbsColours[] = {Config::BbsColour1, Config::BbsColour2, Config::BbsColour3,
                                         Config::BbsColour4};

constexpr uint8_t kPipeCodeLength = 3;

// Pipe numbers and the colour numbers they stand for.
constexpr uint8_t kLastPlainColour = 15;
constexpr uint8_t kFirstBlinkCode = 20;
constexpr uint8_t kLastBlinkCode = 35;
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
    out.Append(ForegroundSgr(static_cast<uint8_t>(n - kFirstBlinkCode + Sgr::Blink)));
    out.Append('m');
  } else if (n >= kFirstBackgroundCode && n <= kLastBackgroundCode) {
    out.Append(BackgroundSgr(static_cast<uint8_t>(n - kFirstBackgroundCode), false));
    out.Append('m');
  } else if (n >= kFirstBbsColourCode && n <= kLastBbsColourCode) {
    out.Append(ReadBbsColour(kCodeBbsColours[n - kFirstBbsColourCode]));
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

constexpr uint8_t kAtCodeLength = 4;

void AppendAtReplacement(ShortStringBase& out, char first, char second) {
  const AtCodeEntry* entry = FindAtCode(first, second);
  if (entry == nullptr) return;
  if (entry->bbsColour != 0) {
    out.Append(ReadBbsColour(kCodeBbsColours[entry->bbsColour - 1]));
  } else {
    out.Append(entry->text, entry->length);
  }
}

// "@X", a background or blink digit and a hexadecimal foreground digit.
uint8_t ReadAtCode(const ShortStringBase& text, uint8_t at, ShortStringBase& out) {
  if (at + kAtCodeLength > text.Length()) return 0;
  char x = text.At(static_cast<uint8_t>(at + 1));
  char first = text.At(static_cast<uint8_t>(at + 2));
  char second = text.At(static_cast<uint8_t>(at + 3));
  if ((x != 'X' && x != 'x') || !IsDecimalDigit(first) || !IsHexDigit(second)) return 0;
  if (DoorState.AnsiEnabled) AppendAtReplacement(out, first, second);
  return kAtCodeLength;
}

}  // namespace

ShortString<10> ForegroundSgr(uint8_t colour) {
  ShortString<10> text;
  text.Append(Sgr::Escape);
  text.Append('[');
  if (colour >= Sgr::Blink) {
    colour = static_cast<uint8_t>(colour - Sgr::Blink);
    text.Append("5;");
  } else {
    text.Append("0;");
  }
  if (colour >= Sgr::Bright) {
    colour = static_cast<uint8_t>(colour - Sgr::Bright);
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
    text.Append(Sgr::Escape);
    text.Append("[4");
  }
  text.Append(AnsiDigits[colour & 7]);
  return text;
}

BbsColourText ReadBbsColour(const TextField& field) {
  const uint8_t* bytes = DoorState.Config.bytes + field.offset;
  uint8_t length = bytes[0] <= field.capacity ? bytes[0] : field.capacity;
  return BbsColourText(reinterpret_cast<const char*>(bytes + 1), length);
}

void WriteBbsColour(const TextField& field, const ShortStringBase& text) {
  uint8_t* bytes = DoorState.Config.bytes + field.offset;
  uint8_t length = text.Length() <= field.capacity ? text.Length() : field.capacity;
  bytes[0] = length;
  for (uint8_t i = 0; i < field.capacity; ++i)
    bytes[1 + i] = i < length ? static_cast<uint8_t>(text.At(i)) : 0;
}

void FillDefaultColours() {
  for (const DefaultColour& entry : kDefaultColours) {
    BbsColourText text = ForegroundSgr(entry.colour);
    text.Append('m');
    WriteBbsColour(entry.field, text);
  }
}

void ReplaceMarkedCodes(ShortStringBase& text, char marker, MarkedCodeReader readCode) {
  String255 out;
  uint8_t start = 0;  // the text not yet copied begins here
  for (uint8_t at = 0; at < text.Length();) {
    if (text.At(at) != marker) {
      ++at;
      continue;
    }
    out.Append(text.Data() + start, static_cast<size_t>(at - start));
    uint8_t length = readCode(text, at, out);
    if (length == 0) {
      out.Append(marker);
      length = 1;
    }
    at = static_cast<uint8_t>(at + length);
    start = at;
  }
  out.Append(text.Data() + start, static_cast<size_t>(text.Length() - start));
  text.Assign(out);
}

void ReplacePipeCodes(ShortStringBase& text) {
  ReplaceMarkedCodes(text, '|', ReadPipeCode);
}

const AtCodeEntry* FindAtCode(char first, char second) {
  for (const AtCodeEntry& entry : AtCodeTable.entries)
    if (entry.key[0] == first && entry.key[1] == second) return &entry;
  return nullptr;
}

void ReplaceAtCodes(ShortStringBase& text) {
  ReplaceMarkedCodes(text, '@', ReadAtCode);
}
