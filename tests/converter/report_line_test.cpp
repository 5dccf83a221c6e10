#include "converter/screen_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_sink.h"

namespace {

LogEntry Entry(EntryKind kind, int32_t bytes, uint16_t cps, const char* name) {
  LogEntry entry;
  entry.Kind = kind;
  entry.Bytes = bytes;
  entry.Cps = cps;
  entry.FileName = name;
  return entry;
}

class ReportLineTest : public ::testing::Test {
 protected:
  std::string Show(const LogEntry& entry) {
    ShowReportLine(entry, recorder_.sink());
    return RecordingSink::Text();
  }
  RecordingSink recorder_;
};

TEST_F(ReportLineTest, WorkedExampleGoesOutInPieces) {
  std::string text = Show(Entry(EntryKind::Up, 5000, 1678, "file.zip"));
  EXPECT_EQ(text, "      Download   \x1F       5000 bytes    -    1678 cps    -    FILE.ZIP\n");
  EXPECT_EQ(text.size(), 69u + 1u);
  std::vector<PrintedPiece> expected = {
      {"      Download   \x1F  ", false},
      {" ", false},
      {" ", false},
      {" ", false},
      {" ", false},
      {" 5000 bytes    -  ", false},
      {" ", false},
      {" ", false},
      {"1678 cps    -    FILE.ZIP", true},
  };
  EXPECT_EQ(RecordingSink::Pieces(), expected);
}

TEST_F(ReportLineTest, LabelsNameTheBoardsDirection) {
  EXPECT_EQ(Show(Entry(EntryKind::Down, 15211, 11520, "NEWS.TXT")),
            "      Upload     \x1E      15211 bytes    -   11520 cps    -    NEWS.TXT\n");
  RecordingSink::Pieces().clear();
  EXPECT_EQ(Show(Entry(EntryKind::Error, 1, 0, "x")),
            "      ERROR!     -          1 bytes    -       0 cps    -    X\n");
}

TEST_F(ReportLineTest, WidthsHoldUpToEightDigitsAndTwelveCharacterNames) {
  std::string text = Show(Entry(EntryKind::Up, 12345678, 49500, "abcdefgh.zip"));
  EXPECT_EQ(text, "      Download   \x1F   12345678 bytes    -   49500 cps    -    ABCDEFGH.ZIP\n");
  EXPECT_EQ(text.size(), 73u + 1u);
}

TEST_F(ReportLineTest, NineDigitFigureShiftsTheRestOfTheLine) {
  EXPECT_EQ(Show(Entry(EntryKind::Up, 123456789, 1678, "A")),
            "      Download   \x1F   123456789 bytes    -    1678 cps    -    A\n");
}

TEST(DisplayNameTest, CapitalisesOnlyLettersAToZ) {
  ShortString<12> name = DisplayName(ShortString<12>("ab|07z\x84@x.1"));
  EXPECT_EQ(std::string(name.Data(), name.Length()), "AB|07Z\x84@X.1");
}

}  // namespace
