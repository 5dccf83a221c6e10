// Cutting down speeds above a limit: arguments 4 (MaxCps) and 5 (ReplacementCps).
#pragma once

#include <stdint.h>

#include "converter/log_entry.h"
#include "runtime/short_string.h"

struct SpeedSettings {
  bool Active = false;  // both arguments given
  int16_t MaxCps = 0;
  int16_t ReplacementCps = 0;
};

// Each argument read as a number keeps its low 16 bits as a signed value; a text that is
// not a number gives 0. Nothing is replaced when either argument is empty.
SpeedSettings ReadSpeedSettings(const ShortStringBase& maxCps,
                                const ShortStringBase& replacementCps);

// A speed above MaxCps becomes ReplacementCps, unless that is above MaxCps itself.
void ReplaceSpeed(LogEntry& entry, const SpeedSettings& settings);
