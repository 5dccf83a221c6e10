#include "converter/transfer_record.h"

#include "runtime/bytes.h"

namespace {

void StoreText(uint8_t* record, size_t lengthOffset, const ShortStringBase& text) {
  SetU8(record, lengthOffset, text.Length());
  for (uint8_t i = 0; i < text.Length(); ++i) {
    SetU8(record, lengthOffset + 1 + i, static_cast<uint8_t>(text.At(i)));
  }
}

}  // namespace

TransferRecord BuildTransferRecord(const LogEntry& entry) {
  TransferRecord record{};
  uint8_t* bytes = record.bytes;
  SetU8(bytes, TransferRecordField::UpFlag, entry.Kind == EntryKind::Down ? 0 : 1);
  StoreText(bytes, TransferRecordField::FilePathLength, entry.FilePath);
  StoreText(bytes, TransferRecordField::FileNameLength, entry.FileName);
  SetU16(bytes, TransferRecordField::Cps, entry.Cps);
  SetI32(bytes, TransferRecordField::Bytes, entry.Bytes);
  SetU8(bytes, TransferRecordField::ErrorFlag, entry.Kind == EntryKind::Error ? 1 : 0);
  return record;
}
