// The run's totals. Directions are named from the board's side: an Up entry (the caller
// uploaded) is a download of the board, counted under D/L.
#pragma once

#include <stdint.h>

#include "converter/log_entry.h"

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
