#include "converter/transfer_record.h"

#include "runtime/bytes.h"

namespace {

// The length byte, the characters, then zeros up to the field's capacity.
void StoreText(uint8_t* record, size_t lengthOffset, const ShortStringBase& text,
               uint8_t capacity) {
  SetU8(record, lengthOffset, text.Length());
  uint8_t* const chars = record + lengthOffset + 1;
  ShortStringBase::CopyChars(reinterpret_cast<char*>(chars), text.Data(), text.Length());
  for (uint8_t i = text.Length(); i < capacity; ++i) chars[i] = 0;
}

// Two's complement addition without signed overflow.
int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int16_t WrappingIncrement(int16_t count) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(count) + 1u));
}

// A count that has wrapped may be 0 or -1 here; neither may reach the division.
int32_t Average(int32_t sum, int32_t count) {
  if (sum == 0 || count == 0) return 0;
  if (count == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(sum));
  return sum / count;
}

}  // namespace

// Every byte is written field by field, the texts' unused room included.
TransferRecord BuildTransferRecord(const LogEntry& entry) {
  TransferRecord record;
  uint8_t* bytes = record.bytes;
  SetU8(bytes, TransferRecordField::UpFlag, entry.Kind == EntryKind::Down ? 0 : 1);
  StoreText(bytes, TransferRecordField::FilePathLength, entry.FilePath, kFilePathCapacity);
  StoreText(bytes, TransferRecordField::FileNameLength, entry.FileName, kFileNameCapacity);
  SetU16(bytes, TransferRecordField::Cps, entry.Cps);
  SetI32(bytes, TransferRecordField::Bytes, entry.Bytes);
  SetU8(bytes, TransferRecordField::ErrorFlag, entry.Kind == EntryKind::Error ? 1 : 0);
  return record;
}

void CountEntry(TransferTotals& totals, const LogEntry& entry) {
  switch (entry.Kind) {
    case EntryKind::Up:
      totals.UpBytes = WrappingAdd(totals.UpBytes, entry.Bytes);
      totals.UpCpsSum = WrappingAdd(totals.UpCpsSum, entry.Cps);
      totals.UpFiles = WrappingAdd(totals.UpFiles, 1);
      break;
    case EntryKind::Down:
      totals.DownBytes = WrappingAdd(totals.DownBytes, entry.Bytes);
      totals.DownCpsSum = WrappingAdd(totals.DownCpsSum, entry.Cps);
      totals.DownFiles = WrappingAdd(totals.DownFiles, 1);
      break;
    case EntryKind::Error:
      totals.ErrorCount = WrappingIncrement(totals.ErrorCount);
      break;
  }
}

void FinishTotals(TransferTotals& totals) {
  totals.TotalBytes = WrappingAdd(totals.UpBytes, totals.DownBytes);
  totals.UpAverageCps = Average(totals.UpCpsSum, totals.UpFiles);
  totals.DownAverageCps = Average(totals.DownCpsSum, totals.DownFiles);
}
