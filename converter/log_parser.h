// What the converter makes of one line of the transfer log, before anything is shown or
// written: the entry taken apart by position and blanks, as protocol drivers lay a line
// out (code character, byte count, rate, speed, a stretch of figures, file
// specification), then its speed cut down by arguments 4 and 5. The line loop and the
// tools that explain a log share it.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

// ---- The entry: one usable line of the log.

// How the line's first character compares with the up and down codes.
enum class EntryKind : uint8_t { Up, Down, Error };

constexpr uint8_t kFilePathCapacity = 80;
constexpr uint8_t kFileNameCapacity = 12;
// Speeds above this are recorded as this.
constexpr int32_t kCpsCeiling = 49500;

struct LogEntry {
  EntryKind Kind = EntryKind::Error;
  int32_t Bytes = 0;
  int32_t RawCps = 0;
  uint16_t Cps = 0;
  ShortString<kFilePathCapacity> FilePath;
  ShortString<kFileNameCapacity> FileName;
};

// ---- The parser.

// The rate field: five characters of rate, " bps" and a blank, skipped unread.
constexpr uint8_t kRateFieldWidth = 10;
// The figures after the speed that are never read.
constexpr uint8_t kSkippedAfterSpeed = 25;

// Why a line leaves no entry.
enum class LineDrop : uint8_t {
  None,       // the line gives an entry
  NoByteEnd,  // no blank follows the byte figure (a line too short)
  BytesNotANumber,
  BytesZero,
  BytesNegative,
};

// Where the parser found the pieces of a line, as positions in the line as read (a
// "115200 bps" counts with all its characters), so that a line's layout can be explained.
// A piece not reached (the line dropped, or too short) has its start and end at the
// line's end.
struct LogLineTrace {
  LineDrop Drop = LineDrop::None;
  uint8_t BytesStart = 0;  // the byte figure: [BytesStart, BytesEnd)
  uint8_t BytesEnd = 0;
  uint8_t RateEnd = 0;     // the rate field ends here (it starts after the byte figure's blank)
  uint8_t SpeedStart = 0;  // the characters the speed figure's length covers
  uint8_t SpeedEnd = 0;
  uint8_t StretchEnd = 0;  // the end of the skipped stretch after the speed
  uint8_t FileSpecStart = 0;
  uint8_t FileSpecEnd = 0;
  uint16_t ParsedCps = 0;  // Cps as parsed, before any replacement
};

// Fills `entry` from `line`; false when the line is dropped (its byte figure is not a
// number above 0). `upCode` and `downCode` are arguments 2 and 3, compared whole. `trace`
// receives where each piece lay and why a line was dropped.
bool ParseLogLine(const ShortStringBase& line, const ShortStringBase& upCode,
                  const ShortStringBase& downCode, LogEntry& entry, LogLineTrace& trace);
bool ParseLogLine(const ShortStringBase& line, const ShortStringBase& upCode,
                  const ShortStringBase& downCode, LogEntry& entry);

// Position of the first "115200 bps" in `line`, or -1, found with a table of skips.
// The skips (up to ten characters a step) buy about a tenth of the converter benchmark's margin.
int FindLongRate(const ShortStringBase& line);

// ---- Speed replacement: arguments 4 (MaxCps) and 5 (ReplacementCps).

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

// ---- The line: parsed, then its speed replaced.

struct LineLoopSettings {
  const ShortStringBase& UpCode;
  const ShortStringBase& DownCode;
  SpeedSettings Speed;
};

// Fills `entry` from `line` and replaces its speed; false when the line is dropped.
// `trace` receives where the pieces lay and the speed as parsed.
bool TakeLogLine(const ShortStringBase& line, const LineLoopSettings& settings, LogEntry& entry,
                 LogLineTrace& trace);
