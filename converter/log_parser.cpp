#include "converter/log_parser.h"

#include "runtime/bytes.h"
#include "runtime/number_reading.h"
#include "runtime/number_text.h"
#include "runtime/word_scan.h"

namespace {

constexpr char kBlank = ' ';
// A six-character rate is cut to five so that it fills the rate field as the others do.
constexpr char kLongRate[] = "115200 bps";
constexpr uint8_t kLongRateLength = sizeof kLongRate - 1;
// The code character and the character after it.
constexpr uint8_t kCodeWidth = 2;
constexpr uint8_t kSpeedDigits = 6;

// How far the search for the long rate may move on when the character under the rate's
// last position is `ch` (the rate's last character, or none of its others, lets it skip
// the whole width).
struct RateSkipTable {
  uint8_t skip[256];
};

constexpr RateSkipTable MakeRateSkipTable() {
  RateSkipTable table{};
  for (int ch = 0; ch < 256; ++ch) table.skip[ch] = kLongRateLength;
  for (uint8_t i = 0; i + 1 < kLongRateLength; ++i)
    table.skip[static_cast<uint8_t>(kLongRate[i])] = static_cast<uint8_t>(kLongRateLength - 1 - i);
  return table;
}

constexpr RateSkipTable kRateSkip = MakeRateSkipTable();

// What is left of the line: characters [start, end) of `chars`. Taking text off the front
// moves `start`; nothing is copied.
class LineRest {
 public:
  LineRest(const char* chars, uint8_t length) : chars_(chars), start_(0), end_(length) {}

  size_t Length() const { return static_cast<size_t>(end_ - start_); }
  uint8_t Start() const { return start_; }
  uint8_t End() const { return end_; }
  bool Empty() const { return start_ == end_; }
  const char* Data() const { return chars_ + start_; }
  char At(size_t index) const { return chars_[start_ + index]; }

  // Takes `count` characters off the front; fewer when the rest is shorter.
  void DropFront(size_t count) {
    start_ = count < Length() ? static_cast<uint8_t>(start_ + count) : end_;
  }
  void DropLeadingBlanks() {
    while (start_ < end_ && chars_[start_] == kBlank) ++start_;
  }
  // Keeps the first `count` characters; a larger count changes nothing.
  void Truncate(size_t count) {
    if (count < Length()) end_ = static_cast<uint8_t>(start_ + count);
  }
  // Position of the first `ch` in the rest, or -1.
  int Find(char ch) const {
    for (size_t i = start_; i < end_; ++i)
      if (chars_[i] == ch) return static_cast<int>(i - start_);
    return -1;
  }

 private:
  const char* chars_;
  uint8_t start_;
  uint8_t end_;
};

// The first `count` characters of `text`, read as a number.
int32_t ReadPrefix(const LineRest& text, size_t count) {
  size_t length = count < text.Length() ? count : text.Length();
  return ReadNumber(text.Data(), static_cast<uint8_t>(length));
}

EntryKind Classify(const LineRest& text, const ShortStringBase& upCode,
                   const ShortStringBase& downCode) {
  if (text.Empty()) return EntryKind::Error;
  const char* code = text.Data();
  // The down code wins when both codes are the same character.
  if (downCode.Equals(code, 1)) return EntryKind::Down;
  if (upCode.Equals(code, 1)) return EntryKind::Up;
  return EntryKind::Error;
}

// The speed from the longest of the first 6, 5 ... 1 characters that reads as non-zero,
// and the length of its decimal text. Text that starts with a digit other than 0 reads only
// while it is all digits, so there the run of up to six digits is the speed.
int32_t ReadSpeed(const LineRest& text, uint8_t* length) {
  const size_t available = text.Length() < kSpeedDigits ? text.Length() : kSpeedDigits;
  if (available != 0 && text.At(0) >= '1' && text.At(0) <= '9') {
    int32_t speed = 0;
    uint8_t digits = 0;
    while (digits < available && text.At(digits) >= '0' && text.At(digits) <= '9')
      speed = speed * 10 + (text.At(digits++) - '0');
    *length = digits;
    return speed;
  }
  for (uint8_t count = kSpeedDigits; count > 0; --count) {
    int32_t speed = ReadPrefix(text, count);
    if (speed != 0) {
      *length = DecimalLength(speed);
      return speed;
    }
  }
  *length = DecimalLength(0);
  return 0;
}

// Negative speeds keep their low 16 bits.
uint16_t CappedCps(int32_t rawCps) {
  if (rawCps > kCpsCeiling) return static_cast<uint16_t>(kCpsCeiling);
  return static_cast<uint16_t>(static_cast<uint32_t>(rawCps));
}

// Drops the single stray character before the file specification, as in "4 C:\FILE".
void SkipToFileSpec(LineRest& text) {
  text.DropLeadingBlanks();
  while (text.Length() >= 2 && text.At(1) == kBlank) text.DropFront(1);
  text.DropLeadingBlanks();
}

// The file specification runs to the first blank (sought eight characters a step); the
// name is everything after its last backslash, then of that everything after the last
// slash: everything after the last of either. Returns the name's start within the rest.
size_t CutFileSpec(LineRest& text) {
  const uint8_t* chars = reinterpret_cast<const uint8_t*>(text.Data());
  const size_t length = text.Length();
  size_t end = 0;
  while (end + 8 <= length && !HasByte(GetU64(chars + end, 0), kBlank)) end += 8;
  while (end < length && chars[end] != kBlank) ++end;
  size_t nameStart = end;
  while (nameStart > 0 && chars[nameStart - 1] != '\\' && chars[nameStart - 1] != '/') --nameStart;
  text.Truncate(end);
  return nameStart;
}

// Why a line with a byte figure of `bytes` is dropped, its figure being `count`
// characters of `text` (a missing blank after it counted as no end).
LineDrop DropOf(const LineRest& text, int count, int32_t bytes) {
  if (count < 0) return LineDrop::NoByteEnd;
  if (bytes < 0) return LineDrop::BytesNegative;
  int32_t value = 0;
  const bool number = TryReadNumber(text.Data(), static_cast<uint8_t>(count), &value);
  return number ? LineDrop::BytesZero : LineDrop::BytesNotANumber;
}

// Positions in the working text, which lacks the long rate's first digit when `longRate`
// is not negative, as positions in the line as read.
class LinePositions {
 public:
  explicit LinePositions(int longRate) : longRate_(longRate) {}
  uint8_t Of(uint8_t position) const {
    return longRate_ >= 0 && position >= longRate_ ? static_cast<uint8_t>(position + 1) : position;
  }

 private:
  int longRate_;
};

// `text` gets the characters (cut to its capacity), copied eight a step.
void AssignPiece(ShortStringBase& text, const LineRest& piece) {
  const size_t length = piece.Length() < text.Capacity() ? piece.Length() : text.Capacity();
  CopyBytes(reinterpret_cast<uint8_t*>(text.Data()), reinterpret_cast<const uint8_t*>(piece.Data()),
            length);
  text.SetLength(static_cast<uint8_t>(length));
}

int16_t LowWord(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
}

}  // namespace

int FindLongRate(const ShortStringBase& line) {
  const char* chars = line.Data();
  const size_t length = line.Length();
  // The window's last character first: it alone decides how far to move on.
  constexpr uint8_t kLast = kLongRateLength - 1;
  for (size_t at = 0; at + kLongRateLength <= length;) {
    const char last = chars[at + kLast];
    if (last == kLongRate[kLast]) {
      size_t i = 0;
      while (i < kLast && chars[at + i] == kLongRate[i]) ++i;
      if (i == kLast) return static_cast<int>(at);
    }
    at += kRateSkip.skip[static_cast<uint8_t>(last)];
  }
  return -1;
}

bool ParseLogLine(const ShortStringBase& line, const ShortStringBase& upCode,
                  const ShortStringBase& downCode, LogEntry& entry, LogLineTrace& trace) {
  // A line with the long rate is read from a copy without the rate's first digit.
  char shortened[255];
  LineRest work(line.Data(), line.Length());
  int longRate = FindLongRate(line);
  if (longRate >= 0) {
    const uint8_t before = static_cast<uint8_t>(longRate);
    const uint8_t* chars = reinterpret_cast<const uint8_t*>(line.Data());
    CopyBytes(reinterpret_cast<uint8_t*>(shortened), chars, before);
    CopyBytes(reinterpret_cast<uint8_t*>(shortened) + before, chars + before + 1,
              line.Length() - before - 1u);
    work = LineRest(shortened, static_cast<uint8_t>(line.Length() - 1));
  }
  const LinePositions at(longRate);
  const uint8_t lineEnd = line.Length();
  trace = LogLineTrace{LineDrop::None, lineEnd, lineEnd, lineEnd, lineEnd,
                       lineEnd,        lineEnd, lineEnd, lineEnd, 0};

  entry.Kind = Classify(work, upCode, downCode);
  work.DropFront(kCodeWidth);
  work.DropLeadingBlanks();

  int blank = work.Find(kBlank);
  trace.BytesStart = at.Of(work.Start());
  if (blank >= 0) trace.BytesEnd = at.Of(static_cast<uint8_t>(work.Start() + blank));
  entry.Bytes = blank < 0 ? 0 : ReadPrefix(work, static_cast<size_t>(blank));
  if (entry.Bytes <= 0) {
    trace.Drop = DropOf(work, blank, entry.Bytes);
    return false;
  }
  work.DropFront(static_cast<size_t>(blank) + 1);
  work.DropFront(kRateFieldWidth);
  trace.RateEnd = at.Of(work.Start());
  work.DropLeadingBlanks();

  uint8_t speedLength = 0;
  entry.RawCps = ReadSpeed(work, &speedLength);
  entry.Cps = CappedCps(entry.RawCps);
  trace.ParsedCps = entry.Cps;
  trace.SpeedStart = at.Of(work.Start());
  work.DropFront(speedLength);
  trace.SpeedEnd = at.Of(work.Start());
  work.DropFront(kSkippedAfterSpeed);
  trace.StretchEnd = at.Of(work.Start());

  SkipToFileSpec(work);
  const size_t nameStart = CutFileSpec(work);
  trace.FileSpecStart = at.Of(work.Start());
  trace.FileSpecEnd = at.Of(work.End());
  AssignPiece(entry.FilePath, work);

  work.DropFront(nameStart);
  AssignPiece(entry.FileName, work);
  return true;
}

bool ParseLogLine(const ShortStringBase& line, const ShortStringBase& upCode,
                  const ShortStringBase& downCode, LogEntry& entry) {
  LogLineTrace trace;
  return ParseLogLine(line, upCode, downCode, entry, trace);
}

SpeedSettings ReadSpeedSettings(const ShortStringBase& maxCps,
                                const ShortStringBase& replacementCps) {
  SpeedSettings settings;
  if (maxCps.Empty() || replacementCps.Empty()) return settings;
  settings.Active = true;
  settings.MaxCps = LowWord(ReadNumber(maxCps));
  settings.ReplacementCps = LowWord(ReadNumber(replacementCps));
  return settings;
}

void ReplaceSpeed(LogEntry& entry, const SpeedSettings& settings) {
  if (!settings.Active) return;
  // Compared as 32-bit values: the unsigned speed against the signed settings.
  int32_t cps = entry.Cps;
  if (cps > settings.MaxCps && settings.ReplacementCps <= settings.MaxCps) {
    entry.Cps = static_cast<uint16_t>(settings.ReplacementCps);
  }
}

bool TakeLogLine(const ShortStringBase& line, const LineLoopSettings& settings, LogEntry& entry,
                 LogLineTrace& trace) {
  if (!ParseLogLine(line, settings.UpCode, settings.DownCode, entry, trace)) return false;
  ReplaceSpeed(entry, settings.Speed);
  return true;
}
