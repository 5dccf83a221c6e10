// The 102-byte record of the transfer record file PCETRANS.<node>, little-endian, texts
// stored with their capacity (length byte, then the characters, zeros behind them).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "converter/log_entry.h"

namespace TransferRecordField {
constexpr size_t UpFlag = 0;
constexpr size_t FilePathLength = 1;
constexpr size_t FilePathChars = 2;
constexpr size_t FileNameLength = 82;
constexpr size_t FileNameChars = 83;
constexpr size_t Cps = 95;
constexpr size_t Bytes = 97;
constexpr size_t ErrorFlag = 101;
}  // namespace TransferRecordField

constexpr uint16_t kTransferRecordSize = 102;
static_assert(TransferRecordField::FilePathChars + kFilePathCapacity ==
                  TransferRecordField::FileNameLength,
              "the file name follows the file path");
static_assert(TransferRecordField::FileNameChars + kFileNameCapacity == TransferRecordField::Cps,
              "the speed follows the file name");
static_assert(TransferRecordField::ErrorFlag + 1 == kTransferRecordSize, "a record is 102 bytes");

struct TransferRecord {
  uint8_t bytes[kTransferRecordSize];
};
static_assert(sizeof(TransferRecord) == kTransferRecordSize, "no padding in the record");

// Up: flags 1 and 0; Down: 0 and 0; Error: 1 and 1.
TransferRecord BuildTransferRecord(const LogEntry& entry);
