// The header box on the local screen.
#include <gtest/gtest.h>

#include <string>

#include "door/header_box.h"
#include "screen_fixture.h"

namespace {

const std::string kTitle = "VORTALIX v1.60      March 2, 1996";  // 33 characters
const std::string kCredit = "A credit line of 32 characters..";

std::string Repeat(char ch, int count) {
  return std::string(static_cast<size_t>(count), ch);
}

// The four rows of the box (code page 437) with title and credit in place.
std::vector<std::string> BoxRows(const std::string& title, const std::string& credit) {
  const char h = '\xC4';
  std::string middle = "\xB3 " + title + Repeat(' ', 33 - static_cast<int>(title.size())) +
                       "   \\  /   " + credit + Repeat(' ', 32 - static_cast<int>(credit.size())) +
                       " \xB3";
  return {
      Repeat(' ', 37) + "______",
      "\xDA" + Repeat(h, 36) + "\\    /" + Repeat(h, 35) + "\xBF",
      middle,
      "\xC0" + Repeat(h, 38) + "\\/" + Repeat(h, 37) + "\xD9",
  };
}

// Bright white for the underscores, the funnel, the title and the credit; dark grey for
// the frame; everything else on the box rows as the screen had it.
uint8_t ExpectedAttr(int column, int boxRow, const std::string& rowText, int titleLength,
                     int creditLength) {
  char ch = column <= static_cast<int>(rowText.size()) ? rowText[column - 1] : ' ';
  bool frame =
      ch == '\xC4' || ch == '\xDA' || ch == '\xBF' || ch == '\xC0' || ch == '\xD9' || ch == '\xB3';
  if (frame) return 0x08;
  switch (boxRow) {
    case 1:
      return column >= 38 && column <= 43 ? 0x0F : 0x07;  // blanks in the attribute before
    case 2:
      return 0x0F;  // the funnel's top: backslash, four blanks, slash
    case 3:
      if (column >= 3 && column < 3 + titleLength) return 0x0F;
      if (column >= 39 && column <= 42) return 0x0F;
      if (column >= 46 && column < 46 + creditLength) return 0x0F;
      return 0x08;
    default:
      return 0x0F;
  }
}

class HeaderBox : public ScreenTest, public ::testing::WithParamInterface<int> {};

void ExpectBoxAt(int top, const std::string& title, const std::string& credit) {
  std::vector<std::string> rows = BoxRows(title, credit);
  for (int i = 0; i < 4; ++i) {
    std::string shown;
    for (int column = 1; column <= 79; ++column)
      shown += static_cast<char>(
          PcHostScreenChar(static_cast<uint8_t>(column), static_cast<uint8_t>(top + i)));
    std::string expected = rows[i] + Repeat(' ', 79 - static_cast<int>(rows[i].size()));
    EXPECT_EQ(shown, expected) << "box row " << i + 1;
    // Row 1 is written only up to its underscores.
    int lastWritten = i == 0 ? 43 : 79;
    for (int column = 1; column <= lastWritten; ++column) {
      EXPECT_EQ(PcHostScreenAttr(static_cast<uint8_t>(column), static_cast<uint8_t>(top + i)),
                ExpectedAttr(column, i + 1, rows[i], static_cast<int>(title.size()),
                             static_cast<int>(credit.size())))
          << "box row " << i + 1 << " column " << column;
    }
  }
}

// The box drawn with the cursor on row `start`: it occupies rows from `start` on, or
// scrolls up to rows 21 to 24 when it does not fit.
TEST_P(HeaderBox, DrawnFromRow) {
  int start = GetParam();
  Feed("\x1b[0;32mabove");
  PcConsoleGoto(1, static_cast<uint8_t>(start));
  Feed("\x1b[0m");
  ShowHeaderBox(String255(kTitle.c_str()), String255(kCredit.c_str()));
  int top = start <= 21 ? start : 21;
  ExpectBoxAt(top, kTitle, kCredit);
  EXPECT_EQ(Cursor(), std::make_pair(1, top + 4));
  EXPECT_EQ(PcConsoleAttr(), 0x0F);
  if (start > 1 && start <= 21) {
    EXPECT_EQ(Row(1), "above");
  }
  for (int row = top + 4; row <= kPcScreenRows; ++row) EXPECT_EQ(Row(row), "") << row;
}

INSTANTIATE_TEST_SUITE_P(Rows, HeaderBox, ::testing::Values(1, 2, 20, 21, 22, 23, 24, 25));

TEST_F(ScreenTest, HeaderBoxCutsLongTitleAndCredit) {
  ShowHeaderBox(String255((kTitle + "-too-long").c_str()),
                String255((kCredit + "#overflow#").c_str()));
  ExpectBoxAt(1, kTitle, kCredit);
}

TEST_F(ScreenTest, HeaderBoxWithShortTexts) {
  ShowHeaderBox(String255("Door"), String255("by us"));
  ExpectBoxAt(1, "Door", "by us");
}

TEST_F(ScreenTest, HeaderBoxOnTheBottomRowKeepsTheRowsAbove) {
  Feed("\x1b[0mfirst\r\n");
  for (int row = 2; row <= 25; ++row) Feed("line " + std::to_string(row) + "\r\n");
  // 25 lines written, the last line end scrolled once: "line 25" is on row 24, cursor 25.
  ShowHeaderBox(String255(kTitle.c_str()), String255(kCredit.c_str()));
  ExpectBoxAt(21, kTitle, kCredit);
  EXPECT_EQ(Row(20), "line 25");
  EXPECT_EQ(Row(1), "line 6");
}

}  // namespace
