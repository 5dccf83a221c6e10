// What a run leaves and counts of each entry: the 102-byte record of the transfer record
// file PCETRANS.<node>, and the run's totals for the totals box.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "converter/log_parser.h"

// ---- The record: little-endian, texts stored with their capacity (length byte, then the
// characters, zeros behind them).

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

// ---- The totals. Directions are named from the board's side: an Up entry (the caller
// uploaded) is a download of the board, counted under D/L.

struct TransferTotals {
  int32_t UpFiles = 0;
  int32_t UpBytes = 0;
  int32_t UpCpsSum = 0;
  int32_t UpAverageCps = 0;
  int32_t DownFiles = 0;
  int32_t DownBytes = 0;
  int32_t DownCpsSum = 0;
  int32_t DownAverageCps = 0;
  int32_t TotalBytes = 0;
  int16_t ErrorCount = 0;
};

// Counts one recorded entry. Sums and counts wrap as 32-bit (ErrorCount 16-bit) numbers.
void CountEntry(TransferTotals& totals, const LogEntry& entry);

// TotalBytes and the averages (rounded down; 0 when the sum is 0), once after the loop.
void FinishTotals(TransferTotals& totals);
