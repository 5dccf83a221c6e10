// The board's colour texts (BbsColour1..6) in the node configuration record: a length byte
// and up to ten characters each.
#pragma once

#include "door/host_records.h"
#include "runtime/short_string.h"

using BbsColourText = ShortString<10>;

// The text of `field` in the door's configuration record; a length byte above the field's
// capacity is taken as the capacity, so a damaged record never reads into the next field.
BbsColourText ReadBbsColour(const TextField& field);
// Stores `text` (cut to the field's capacity) with the rest of the field zeroed.
void WriteBbsColour(const TextField& field, const ShortStringBase& text);
// The six colour texts of the node configuration when no configuration file was read.
void FillDefaultColours();
