// The banner's title line as it goes to the print operations, piece by piece.
#include "converter/screen_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_sink.h"

namespace {

// One Print up to the day name and its blank, one Print per clock figure and separator,
// the closing " |" by PrintLine.
TEST(BannerPiecesTest, TitleLineGoesOutInItsPieces) {
  RecordingSink recorder;
  RunDate date;
  date.Year = 1996;
  date.Month = 3;
  date.Day = 2;
  date.DayOfWeek = 6;
  RunTime time;
  time.Hour = 9;
  time.Minute = 5;
  time.Second = 7;
  ShowBanner(date, time, recorder.sink());
  const std::vector<PrintedPiece> expected = {
      {"." + std::string(77, '-') + ".", true},
      {"| DSZLOG-CONVERTER FOR PCEXPRESS 1.19+     v1.60     Sat ", false},
      {"03", false},
      {"/", false},
      {"02", false},
      {"/", false},
      {"1996", false},
      {", ", false},
      {"09", false},
      {":", false},
      {"05", false},
      {":", false},
      {"07", false},
      {" |", true},
  };
  const std::vector<PrintedPiece>& pieces = RecordingSink::Pieces();
  ASSERT_EQ(pieces.size(), expected.size() + 2);
  EXPECT_EQ(std::vector<PrintedPiece>(pieces.begin(), pieces.begin() + 14), expected);
  const PrintedPiece& credit = pieces[14];
  EXPECT_TRUE(credit.lineEnd);
  EXPECT_EQ(credit.text.size(), 79u);
  EXPECT_EQ(credit.text.front(), '|');
  EXPECT_EQ(credit.text.back(), '|');
  EXPECT_EQ(pieces[15], (PrintedPiece{"`" + std::string(77, '-') + "'", true}));
}

}  // namespace
