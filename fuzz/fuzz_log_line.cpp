// The transfer-log line parser: whatever the line and the codes, an entry stays within
// its fields' capacities, and the record written from it says what the entry says, as an
// independent reader (pcetrans's) decodes it.
#include "converter/log_parser.h"
#include "converter/transfer_record.h"
#include "cp437_utf8.h"
#include "fuzz_support.h"
#include "transfer_row.h"

namespace {

pcetrans::Direction DirectionOf(EntryKind kind) {
  switch (kind) {
    case EntryKind::Up:
      return pcetrans::Direction::Download;
    case EntryKind::Down:
      return pcetrans::Direction::Upload;
    case EntryKind::Error:
      break;
  }
  return pcetrans::Direction::Error;
}

std::string Utf8(const ShortStringBase& text) {
  return toolcommon::Cp437ToUtf8(reinterpret_cast<const uint8_t*>(text.Data()), text.Length());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input{data, size};
  const String255 upCode = input.Text();
  const String255 downCode = input.Text();
  const String255 line = input.Rest();
  LogEntry entry;
  if (!ParseLogLine(line, upCode, downCode, entry)) return 0;

  FUZZ_CHECK(entry.Bytes > 0);
  FUZZ_CHECK(entry.FilePath.Length() <= kFilePathCapacity);
  FUZZ_CHECK(entry.FileName.Length() <= kFileNameCapacity);
  FUZZ_CHECK(entry.RawCps > kCpsCeiling ? entry.Cps == kCpsCeiling
                                        : entry.Cps == static_cast<uint16_t>(entry.RawCps));
  // The down code wins over the up code; either is compared with the first character.
  const bool down = line.Length() > 0 && downCode.Equals(line.Data(), 1);
  const bool up = line.Length() > 0 && upCode.Equals(line.Data(), 1);
  FUZZ_CHECK(entry.Kind == (down ? EntryKind::Down : up ? EntryKind::Up : EntryKind::Error));

  const TransferRecord record = BuildTransferRecord(entry);
  const pcetrans::TransferRow row = pcetrans::DecodeRecord(record.bytes, 1);
  FUZZ_CHECK(row.direction == DirectionOf(entry.Kind));
  FUZZ_CHECK(row.bytes == entry.Bytes);
  FUZZ_CHECK(row.cps == entry.Cps);
  FUZZ_CHECK(row.path == Utf8(entry.FilePath));
  FUZZ_CHECK(row.name == Utf8(entry.FileName));
  FUZZ_CHECK(row.notes.empty());
  return 0;
}
