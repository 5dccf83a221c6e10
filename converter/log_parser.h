// Taking a transfer-log line apart by position and blanks, as protocol drivers lay it
// out: code character, byte count, rate, speed, a stretch of figures, file specification.
#pragma once

#include "converter/log_entry.h"
#include "runtime/short_string.h"

// Fills `entry` from `line`; false when the line is dropped (its byte figure is not a
// number above 0). `upCode` and `downCode` are arguments 2 and 3, compared whole.
bool ParseLogLine(const ShortStringBase& line, const ShortStringBase& upCode,
                  const ShortStringBase& downCode, LogEntry& entry);

// Position of the first "115200 bps" in `line`, or -1, found with a table of skips.
// The skips (up to ten characters a step) buy about a tenth of the converter benchmark's margin.
int FindLongRate(const ShortStringBase& line);
