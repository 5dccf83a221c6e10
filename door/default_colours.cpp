#include "door/default_colours.h"

#include "door/bbs_colour.h"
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

void FillDefaultColours() {
  for (const DefaultColour& entry : kDefaultColours) {
    BbsColourText text = ForegroundSgr(entry.colour);
    text.Append('m');
    WriteBbsColour(entry.field, text);
  }
}
