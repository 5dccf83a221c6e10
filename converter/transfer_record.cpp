#include "converter/transfer_record.h"

#include "runtime/bytes.h"

namespace {

// The length byte, then the characters (the record is all zeros before).
void StoreText(uint8_t* record, size_t lengthOffset, const ShortStringBase& text) {
  SetU8(record, lengthOffset, text.Length());
  CopyBytes(record + lengthOffset + 1, reinterpret_cast<const uint8_t*>(text.Data()),
            text.Length());
}

// All zeros, eight bytes a step (as plain stores, where clearing the record as one block
// took a string instruction that costs more than the stores).
void Clear(TransferRecord& record) {
  size_t at = 0;
  for (; at + 8 <= kTransferRecordSize; at += 8) SetU64(record.bytes, at, 0);
  for (; at < kTransferRecordSize; ++at) SetU8(record.bytes, at, 0);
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

TransferRecord BuildTransferRecord(const LogEntry& entry) {
  TransferRecord record;
  Clear(record);
  uint8_t* bytes = record.bytes;
  SetU8(bytes, TransferRecordField::UpFlag, entry.Kind == EntryKind::Down ? 0 : 1);
  StoreText(bytes, TransferRecordField::FilePathLength, entry.FilePath);
  StoreText(bytes, TransferRecordField::FileNameLength, entry.FileName);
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
