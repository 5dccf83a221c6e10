#include "converter/report_line.h"

#include "door/upper_text.h"
#include "runtime/number_text.h"

namespace {

// Each label is 20 characters; 0x1F and 0x1E are the down and up triangles of code page 437.
constexpr char kDownloadLabel[] = "      Download   \x1F  ";
constexpr char kUploadLabel[] = "      Upload     \x1E  ";
constexpr char kErrorLabel[] = "      ERROR!     -  ";
static_assert(sizeof kDownloadLabel - 1 == 20 && sizeof kUploadLabel - 1 == 20 &&
                  sizeof kErrorLabel - 1 == 20,
              "labels are 20 characters");

constexpr uint8_t kBytesWidth = 8;
constexpr uint8_t kCpsWidth = 6;

const char* Label(EntryKind kind) {
  switch (kind) {
    case EntryKind::Up:
      return kDownloadLabel;
    case EntryKind::Down:
      return kUploadLabel;
    case EntryKind::Error:
      break;
  }
  return kErrorLabel;
}

}  // namespace

ShortString<kFileNameCapacity> DisplayName(const ShortStringBase& fileName) {
  ShortString<kFileNameCapacity> name(fileName);
  for (uint8_t i = 0; i < name.Length(); ++i) name.Set(i, UpperChar(name.At(i)));
  return name;
}

void ShowReportLine(const LogEntry& entry, const OutputSink& sink) {
  sink.print(ShortString<20>(Label(entry.Kind)));

  PrintPadding(sink, DecimalLength(entry.Bytes), kBytesWidth);
  String255 bytes(" ");
  AppendDecimal(bytes, entry.Bytes);
  bytes.Append(" bytes    -  ");
  sink.print(bytes);

  PrintPadding(sink, DecimalLength(entry.Cps), kCpsWidth);
  String255 speed;
  AppendDecimalUnsigned(speed, entry.Cps);
  speed.Append(" cps    -    ");
  speed.Append(DisplayName(entry.FileName));
  sink.printLine(speed);
}
