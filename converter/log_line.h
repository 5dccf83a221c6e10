// What the converter makes of one line of the transfer log, before anything is shown or
// written: the entry parsed, then its speed replaced. The line loop and the tools that
// explain a log share it.
#pragma once

#include "converter/log_entry.h"
#include "converter/log_parser.h"
#include "converter/speed_replacement.h"
#include "runtime/short_string.h"

struct LineLoopSettings {
  const ShortStringBase& UpCode;
  const ShortStringBase& DownCode;
  SpeedSettings Speed;
};

// Fills `entry` from `line` and replaces its speed; false when the line is dropped.
// `trace` receives where the pieces lay and the speed as parsed.
bool TakeLogLine(const ShortStringBase& line, const LineLoopSettings& settings, LogEntry& entry,
                 LogLineTrace& trace);
