#include "converter/transfer_totals.h"

namespace {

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
