#include "door/bbs_colour.h"

#include "door/door_state.h"
#include "door/sgr.h"

namespace {

struct DefaultColour {
  TextField field;
  uint8_t colour;
};

constexpr DefaultColour kDefaultColours[] = {
    {Config::BbsColour1, 7}, {Config::BbsColour2, 9},  {Config::BbsColour3, 15},
    {Config::BbsColour4, 1}, {Config::BbsColour5, 14}, {Config::BbsColour6, 11},
};

}  // namespace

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
