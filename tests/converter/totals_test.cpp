#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "converter/screen_texts.h"
#include "converter/transfer_record.h"
#include "recording_sink.h"

namespace {

LogEntry Entry(EntryKind kind, int32_t bytes, uint16_t cps) {
  LogEntry entry;
  entry.Kind = kind;
  entry.Bytes = bytes;
  entry.Cps = cps;
  return entry;
}

TransferTotals Count(std::initializer_list<LogEntry> entries) {
  TransferTotals totals;
  for (const LogEntry& entry : entries) CountEntry(totals, entry);
  FinishTotals(totals);
  return totals;
}

std::string Box(const TransferTotals& totals, const char* protocol) {
  RecordingSink recorder;
  ShowTotalsBox(totals, protocol, recorder.sink());
  return RecordingSink::Text();
}

const std::string kTop =
    ".-----------------------------------------------------------------------------.\n";
const std::string kBottom =
    "`-----------------------------------------------------------------------------'\n";

TEST(TransferTotalsTest, DirectionsAreCountedFromTheBoardsSide) {
  TransferTotals totals = Count({Entry(EntryKind::Up, 600, 120), Entry(EntryKind::Down, 399, 60),
                                 Entry(EntryKind::Error, 5000, 900)});
  EXPECT_EQ(totals.UpFiles, 1);
  EXPECT_EQ(totals.UpBytes, 600);
  EXPECT_EQ(totals.UpAverageCps, 120);
  EXPECT_EQ(totals.DownFiles, 1);
  EXPECT_EQ(totals.DownBytes, 399);
  EXPECT_EQ(totals.DownAverageCps, 60);
  EXPECT_EQ(totals.TotalBytes, 999);
  EXPECT_EQ(totals.ErrorCount, 1);
}

TEST(TransferTotalsTest, AveragesCountZeroSpeedsAndRoundDown) {
  EXPECT_EQ(Count({Entry(EntryKind::Up, 1, 1000), Entry(EntryKind::Up, 1, 0)}).UpAverageCps, 500);
  EXPECT_EQ(
      Count({Entry(EntryKind::Down, 1, 1000), Entry(EntryKind::Down, 1, 1001)}).DownAverageCps,
      1000);
  TransferTotals zeros = Count({Entry(EntryKind::Up, 1, 0), Entry(EntryKind::Down, 1, 0)});
  EXPECT_EQ(zeros.UpAverageCps, 0);
  EXPECT_EQ(zeros.DownAverageCps, 0);
}

TEST(TransferTotalsTest, OnlyErrorsLeaveTheDirectionsEmpty) {
  TransferTotals totals =
      Count({Entry(EntryKind::Error, 5000, 100), Entry(EntryKind::Error, 7, 1)});
  EXPECT_EQ(totals.ErrorCount, 2);
  EXPECT_EQ(totals.UpFiles + totals.DownFiles, 0);
  EXPECT_EQ(totals.TotalBytes, 0);
  EXPECT_EQ(totals.UpAverageCps + totals.DownAverageCps, 0);
}

TEST(TransferTotalsTest, SumsAndCountsWrapAsTwosComplement) {
  TransferTotals totals;
  CountEntry(totals, Entry(EntryKind::Up, INT32_MAX, 1));
  CountEntry(totals, Entry(EntryKind::Up, 2, 1));
  CountEntry(totals, Entry(EntryKind::Down, INT32_MAX, 1));
  totals.ErrorCount = INT16_MAX;
  CountEntry(totals, Entry(EntryKind::Error, 1, 1));
  FinishTotals(totals);
  EXPECT_EQ(totals.UpBytes, INT32_MIN + 1);
  EXPECT_EQ(totals.TotalBytes, INT32_MIN + 1 + INT32_MAX);
  EXPECT_EQ(totals.ErrorCount, INT16_MIN);
}

TEST(TransferTotalsTest, WrappedCountsNeverDivideByZeroOrOverflow) {
  TransferTotals totals;
  totals.UpFiles = -1;
  CountEntry(totals, Entry(EntryKind::Up, 1, 100));  // the count wraps to 0
  totals.DownFiles = -2;
  totals.DownCpsSum = INT32_MIN;
  CountEntry(totals, Entry(EntryKind::Down, 1, 0));  // count -1 with the lowest sum
  FinishTotals(totals);
  EXPECT_EQ(totals.UpAverageCps, 0);
  EXPECT_EQ(totals.DownAverageCps, INT32_MIN);
}

TEST(TotalsBoxTest, ShowsTheFiguresRightAligned) {
  TransferTotals totals = Count({Entry(EntryKind::Up, 600, 120), Entry(EntryKind::Down, 399, 60),
                                 Entry(EntryKind::Error, 5000, 900)});
  EXPECT_EQ(
      Box(totals, "GSZ/DSZ/SUPER ZMODEM/ETC"),
      kTop +
          "| Total bytes D/L:        600 Total files D/L:     1 Average cps D/L :    120 |\n"
          "| Total bytes U/L:        399 Total files U/L:     1 Average cps U/L :     60 |\n"
          "| Total of bytes :        999 Errors/no good :     1 GSZ/DSZ/SUPER ZMODEM/ETC |\n" +
          kBottom);
}

TEST(TotalsBoxTest, GoesOutInPiecesWithOneBlankEach) {
  RecordingSink recorder;
  ShowTotalsBox(Count({}), "UNKNOWN PROTOCOL USED!  ", recorder.sink());
  const auto& pieces = RecordingSink::Pieces();
  // Frames, two lines of head, 9 + 5 + 6 blanks and three figures, a line without average.
  ASSERT_EQ(pieces.size(), 1u + 24u + 24u + 17u + 1u) << RecordingSink::Text();
  EXPECT_EQ(pieces[1], (PrintedPiece{"| Total bytes D/L: ", false}));
  EXPECT_EQ(pieces[2], (PrintedPiece{" ", false}));
  EXPECT_EQ(pieces[11], (PrintedPiece{"0 Total files D/L:", false}));
  EXPECT_EQ(pieces[24], (PrintedPiece{"0 |", true}));
  EXPECT_EQ(pieces[65], (PrintedPiece{"0 UNKNOWN PROTOCOL USED!   |", true}));
  EXPECT_EQ(
      RecordingSink::Text(),
      kTop +
          "| Total bytes D/L:          0 Total files D/L:     0 Average cps D/L :      0 |\n"
          "| Total bytes U/L:          0 Total files U/L:     0 Average cps U/L :      0 |\n"
          "| Total of bytes :          0 Errors/no good :     0 UNKNOWN PROTOCOL USED!   |\n" +
          kBottom);
}

TEST(TotalsBoxTest, FiguresWiderThanTheirFieldsWidenTheLine) {
  TransferTotals totals;
  totals.UpBytes = -2147483647 - 1;
  totals.UpFiles = 1234567;
  totals.UpAverageCps = 12345678;
  totals.ErrorCount = -32768;
  std::string box = Box(totals, "X-MODEM                 ");
  EXPECT_NE(box.find("| Total bytes D/L: -2147483648 Total files D/L:1234567 Average cps D/L "
                     ":12345678 |\n"),
            std::string::npos);
  EXPECT_NE(box.find(" Errors/no good :-32768 X-MODEM                  |\n"), std::string::npos);
}

}  // namespace
