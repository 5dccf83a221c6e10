#include "door/at_code_table.h"
#include "door/bbs_colour.h"
#include "door/colour_codes.h"
#include "door/door_state.h"
#include "door/marked_codes.h"

namespace {

constexpr TextField kAtBbsColours[] = {Config::BbsColour1, Config::BbsColour2, Config::BbsColour3,
                                       Config::BbsColour4};
constexpr uint8_t kAtCodeLength = 4;

bool IsDecimalDigit(char ch) {
  return ch >= '0' && ch <= '9';
}
bool IsHexDigit(char ch) {
  return IsDecimalDigit(ch) || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}

void AppendAtReplacement(ShortStringBase& out, char first, char second) {
  const AtCodeEntry* entry = FindAtCode(first, second);
  if (entry == nullptr) return;
  if (entry->bbsColour != 0) {
    out.Append(ReadBbsColour(kAtBbsColours[entry->bbsColour - 1]));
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

const AtCodeEntry* FindAtCode(char first, char second) {
  for (const AtCodeEntry& entry : AtCodeTable.entries)
    if (entry.key[0] == first && entry.key[1] == second) return &entry;
  return nullptr;
}

void ReplaceAtCodes(ShortStringBase& text) {
  ReplaceMarkedCodes(text, '@', ReadAtCode);
}
