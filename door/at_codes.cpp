#include "door/at_code_table.h"
#include "door/bbs_colour.h"
#include "door/colour_codes.h"
#include "door/door_state.h"

namespace {

constexpr TextField kAtBbsColours[] = {Config::BbsColour1, Config::BbsColour2, Config::BbsColour3,
                                       Config::BbsColour4};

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

}  // namespace

const AtCodeEntry* FindAtCode(char first, char second) {
  for (const AtCodeEntry& entry : AtCodeTable.entries)
    if (entry.key[0] == first && entry.key[1] == second) return &entry;
  return nullptr;
}

void ReplaceAtCodes(ShortStringBase& text) {
  String255 input(text);
  String255 out;
  uint8_t start = 0;  // the remaining input begins here
  for (;;) {
    int at = -1;
    for (int i = start; i < input.Length(); ++i) {
      if (input.At(static_cast<uint8_t>(i)) == '@') {
        at = i;
        break;
      }
    }
    if (at < 0) break;
    const char* rest = input.Data() + start;
    bool code = at + 3 < input.Length();
    char x = code ? input.At(static_cast<uint8_t>(at + 1)) : 0;
    char first = code ? input.At(static_cast<uint8_t>(at + 2)) : 0;
    char second = code ? input.At(static_cast<uint8_t>(at + 3)) : 0;
    code = code && (x == 'X' || x == 'x') && IsDecimalDigit(first) && IsHexDigit(second);
    if (!code) {
      out.Append(rest, static_cast<size_t>(at + 1 - start));
      start = static_cast<uint8_t>(at + 1);
      continue;
    }
    out.Append(rest, static_cast<size_t>(at - start));
    if (DoorState.AnsiEnabled) AppendAtReplacement(out, first, second);
    start = static_cast<uint8_t>(at + 4);
  }
  out.Append(input.Data() + start, static_cast<size_t>(input.Length() - start));
  text.Assign(out);
}
