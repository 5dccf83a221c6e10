#include "converter/log_line.h"

bool TakeLogLine(const ShortStringBase& line, const LineLoopSettings& settings, LogEntry& entry,
                 LogLineTrace& trace) {
  if (!ParseLogLine(line, settings.UpCode, settings.DownCode, entry, trace)) return false;
  ReplaceSpeed(entry, settings.Speed);
  return true;
}
