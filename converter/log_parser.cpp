#include "converter/log_parser.h"

#include "runtime/number_reading.h"
#include "runtime/number_text.h"

namespace {

constexpr char kBlank = ' ';
// A six-character rate is cut to five so that it fills the rate field as the others do.
constexpr char kLongRate[] = "115200 bps";
// The code character and the character after it.
constexpr uint8_t kCodeWidth = 2;
// Five characters of rate, " bps" and a blank.
constexpr uint8_t kRateFieldWidth = 10;
constexpr uint8_t kSpeedDigits = 6;
// The figures after the speed that are never read.
constexpr uint8_t kSkippedAfterSpeed = 25;

void RemoveLeadingBlanks(ShortStringBase& text) {
  uint8_t count = 0;
  while (count < text.Length() && text.At(count) == kBlank) ++count;
  text.Delete(0, count);
}

// The first `count` characters of `text`, read as a number.
int32_t ReadPrefix(const ShortStringBase& text, uint8_t count) {
  String255 prefix(text);
  prefix.Truncate(count);
  return ReadNumber(prefix);
}

EntryKind Classify(const ShortStringBase& text, const ShortStringBase& upCode,
                   const ShortStringBase& downCode) {
  if (text.Empty()) return EntryKind::Error;
  const char* code = text.Data();
  // The down code wins when both codes are the same character.
  if (downCode.Equals(code, 1)) return EntryKind::Down;
  if (upCode.Equals(code, 1)) return EntryKind::Up;
  return EntryKind::Error;
}

// The speed from the longest of the first 6, 5 ... 1 characters that reads as non-zero.
int32_t ReadSpeed(const ShortStringBase& text) {
  for (uint8_t count = kSpeedDigits; count > 0; --count) {
    int32_t speed = ReadPrefix(text, count);
    if (speed != 0) return speed;
  }
  return 0;
}

// Negative speeds keep their low 16 bits.
uint16_t CappedCps(int32_t rawCps) {
  if (rawCps > kCpsCeiling) return static_cast<uint16_t>(kCpsCeiling);
  return static_cast<uint16_t>(static_cast<uint32_t>(rawCps));
}

// Drops the single stray character before the file specification, as in "4 C:\FILE".
void SkipToFileSpec(ShortStringBase& text) {
  RemoveLeadingBlanks(text);
  while (text.Length() >= 2 && text.At(1) == kBlank) text.Delete(0, 1);
  RemoveLeadingBlanks(text);
}

// Everything after the last `separator`.
void RemoveThroughLast(ShortStringBase& text, char separator) {
  for (uint8_t i = text.Length(); i > 0; --i) {
    if (text.At(static_cast<uint8_t>(i - 1)) == separator) {
      text.Delete(0, i);
      return;
    }
  }
}

}  // namespace

bool ParseLogLine(const ShortStringBase& line, const ShortStringBase& upCode,
                  const ShortStringBase& downCode, LogEntry& entry) {
  String255 work(line);
  int longRate = work.Find(kLongRate);
  if (longRate >= 0) work.Delete(static_cast<uint8_t>(longRate), 1);

  entry.Kind = Classify(work, upCode, downCode);
  work.Delete(0, kCodeWidth);
  RemoveLeadingBlanks(work);

  int blank = work.Find(kBlank);
  entry.Bytes = blank < 0 ? 0 : ReadPrefix(work, static_cast<uint8_t>(blank));
  if (entry.Bytes <= 0) return false;
  work.Delete(0, static_cast<uint8_t>(blank + 1));
  work.Delete(0, kRateFieldWidth);
  RemoveLeadingBlanks(work);

  entry.RawCps = ReadSpeed(work);
  entry.Cps = CappedCps(entry.RawCps);
  work.Delete(0, static_cast<uint8_t>(DecimalLength(entry.RawCps) + kSkippedAfterSpeed));

  SkipToFileSpec(work);
  blank = work.Find(kBlank);
  if (blank >= 0) work.Truncate(static_cast<uint8_t>(blank));
  entry.FilePath.Assign(work);

  RemoveThroughLast(work, '\\');
  RemoveThroughLast(work, '/');
  entry.FileName.Assign(work);
  return true;
}
