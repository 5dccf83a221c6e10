// The header box on the local screen, cell by cell: what it overwrites and what it leaves,
// the colours in force before and after it, title and credit cut and never expanded, and
// its scrolling near the bottom of the screen.
#include "door/header_box.h"
#include "pc/host/program_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_fixture.h"
#include "tests/support/case_name.h"

namespace {

constexpr uint8_t kFrame = 0x08;   // dark grey on black
constexpr uint8_t kBright = 0x0F;  // bright white on black

const std::string kTitle = "VORTALIX v1.60      March 2, 1996";  // 33 characters
const std::string kCredit = "A credit line of 32 characters..";

struct Cell {
  char ch;
  uint8_t attr;
  bool operator==(const Cell& other) const { return ch == other.ch && attr == other.attr; }
};

std::string Times(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// The 80 cells of the box's four rows drawn over rows of `under`; row 1's blanks take
// `before`, the attribute in force when the box is drawn. Column 80 is never written.
std::vector<std::vector<Cell>> ExpectedRows(const std::string& title, const std::string& credit,
                                            uint8_t before, Cell under) {
  std::vector<std::vector<Cell>> rows(4, std::vector<Cell>(kColumns, under));
  auto put = [&](int row, int column, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) rows[row - 1][column - 1 + i] = Cell{text[i], attr};
  };
  const std::string line = "\xC4";
  put(1, 1, std::string(37, ' '), before);
  put(1, 38, "______", kBright);
  put(2, 1, "\xDA" + Times(line, 36), kFrame);
  put(2, 38, "\\    /", kBright);
  put(2, 44, Times(line, 35) + "\xBF", kFrame);
  put(3, 1, "\xB3" + std::string(37, ' '), kFrame);
  put(3, 3, title.substr(0, 33), kBright);
  put(3, 39, "\\  /", kBright);
  put(3, 43, std::string(36, ' ') + "\xB3", kFrame);
  put(3, 46, credit.substr(0, 32), kBright);
  put(4, 1, "\xC0" + Times(line, 38), kFrame);
  put(4, 40, "\\/", kBright);
  put(4, 42, Times(line, 37) + "\xD9", kFrame);
  return rows;
}

class HeaderBoxTest : public ScreenTest {
 protected:
  // Columns 1..`columns` of screen rows top..top+3 hold `rows`.
  static void ExpectBoxAt(int top, const std::vector<std::vector<Cell>>& rows,
                          const std::string& what, int columns = kColumns) {
    for (int i = 0; i < 4; ++i) {
      for (int column = 1; column <= columns; ++column) {
        const Cell& cell = rows[i][column - 1];
        EXPECT_EQ(Char(column, top + i), static_cast<uint8_t>(cell.ch))
            << what << " row " << top + i << " column " << column;
        EXPECT_EQ(Attr(column, top + i), cell.attr)
            << what << " row " << top + i << " column " << column;
      }
    }
  }
};

const Cell kBlank = {' ', 0x07};
const Cell kFilled = {'x', 0x07};

// The box drawn with the cursor on row `start` of a blank screen: it occupies rows from
// `start` on, or scrolls up to rows 21 to 24 when it does not fit.
class HeaderBoxFromRow : public HeaderBoxTest, public ::testing::WithParamInterface<int> {};

TEST_P(HeaderBoxFromRow, TakesFourRows) {
  int start = GetParam();
  Feed("\x1b[0;32mabove");
  GoTo(1, start);
  Feed("\x1b[0m");
  ShowHeaderBox(String255(kTitle.c_str()), String255(kCredit.c_str()));
  int top = start <= 21 ? start : 21;
  // Rows scrolled in by the box's line ends are not written in column 80.
  ExpectBoxAt(top, ExpectedRows(kTitle, kCredit, 0x07, kBlank), "box", kColumns - 1);
  EXPECT_EQ(Cursor(), std::make_pair(1, top + 4));
  EXPECT_EQ(PcConsoleAttr(), kBright);
  if (start > 1 && start <= 21) {
    EXPECT_EQ(Row(1), "above");
  }
  for (int row = top + 4; row <= kRows; ++row) EXPECT_EQ(Row(row), "") << row;
}

INSTANTIATE_TEST_SUITE_P(Rows, HeaderBoxFromRow, ::testing::Values(1, 2, 20, 21, 22, 23, 24, 25),
                         NumberedName{"row"});

TEST_F(HeaderBoxTest, TitleAndCreditAreCutAt33And32) {
  for (const std::string tail : {"-too-long", "#overflow#"}) {
    PcHostConsoleReset();
    LocalAnsiReset();
    FillScreen('x');
    ShowHeaderBox(String255((kTitle + tail).c_str()), String255((kCredit + tail).c_str()));
    ExpectBoxAt(1, ExpectedRows(kTitle, kCredit, 0x07, kFilled), tail);
  }
  const std::string title = std::string(33, 'T') + "overflow";
  const std::string credit = std::string(32, 'C') + "overflow";
  FillScreen('x');
  ShowHeaderBox(String255(title.c_str()), String255(credit.c_str()));
  ExpectBoxAt(1, ExpectedRows(title, credit, 0x07, kFilled), "long");
  EXPECT_EQ(Char(36, 3), ' ');
  EXPECT_EQ(Char(78, 3), ' ');
}

TEST_F(HeaderBoxTest, ShortTextsArePaddedInTheFramesColour) {
  ShowHeaderBox(String255("Door"), String255("by us"));
  ExpectBoxAt(1, ExpectedRows("Door", "by us", 0x07, kBlank), "short");
}

TEST_F(HeaderBoxTest, OnTheBottomRowItKeepsTheRowsAbove) {
  Feed("\x1b[0mfirst\r\n");
  for (int row = 2; row <= 25; ++row) Feed("line " + std::to_string(row) + "\r\n");
  // 25 lines written, the last line end scrolled once: "line 25" is on row 24, cursor 25.
  ShowHeaderBox(String255(kTitle.c_str()), String255(kCredit.c_str()));
  ExpectBoxAt(21, ExpectedRows(kTitle, kCredit, 0x07, kBlank), "bottom", kColumns - 1);
  EXPECT_EQ(Row(20), "line 25");
  EXPECT_EQ(Row(1), "line 6");
}

TEST_F(HeaderBoxTest, OverwritesColumnsOneTo79AndKeepsTheRest) {
  const struct {
    const char* before;
    uint8_t attr;
  } cases[] = {
      {"\x1b[0m", 0x07},
      {"\x1b[0;33;44m", 0x16},
      {"\x1b[0;5;7;31;42m", 0xC2},  // reversed and blinking: the box resets both
  };
  for (const auto& c : cases) {
    PcHostConsoleReset();
    LocalAnsiReset();
    FillScreen('x');
    GoTo(1, 3);
    Feed(c.before);
    ShowHeaderBox(String255(kTitle.c_str()), String255(kCredit.c_str()));
    ExpectBoxAt(3, ExpectedRows(kTitle, kCredit, c.attr, kFilled), c.before + 1);
    EXPECT_EQ(FullRow(1), std::string(80, 'x'));
    EXPECT_EQ(FullRow(7), std::string(80, 'x'));
    EXPECT_EQ(Cursor(), std::make_pair(1, 7));
    EXPECT_EQ(PcConsoleScrollCount(), 0);
    EXPECT_EQ(PcConsoleAttr(), kBright);
    EXPECT_FALSE(LocalAnsiState.ReverseOn);
    EXPECT_FALSE(LocalAnsiState.BlinkOn);
  }
}

// The box leaves ESC [0;1m in force: bold stays on for the colours that follow.
TEST_F(HeaderBoxTest, BoldStaysOnAfterTheBox) {
  ShowHeaderBox(String255("t"), String255("c"));
  Feed("\x1b[32mG\x1b[44mB");
  EXPECT_EQ(Row(5), "GB");
  EXPECT_EQ(Attr(1, 5), 0x0A);
  EXPECT_EQ(Attr(2, 5), 0x1A);
}

// Title and credit go to the screen as they are: no colour codes or macros are expanded.
TEST_F(HeaderBoxTest, CodesInTitleAndCreditAreShownAsText) {
  DoorState.AnsiEnabled = true;
  const std::string title = "|12@X1F@USERNAME@";
  const std::string credit = "@KITVERSION@|07";
  FillScreen('x');
  ShowHeaderBox(String255(title.c_str()), String255(credit.c_str()));
  ExpectBoxAt(1, ExpectedRows(title, credit, 0x07, kFilled), "codes");
}

// Drawn from row 23 of a full screen, the box scrolls twice: rows 21 to 24 hold it, the
// text above moves up with it, and the rows its line feeds scroll in are blank on black
// in the frame's dark grey.
TEST_F(HeaderBoxTest, DrawnNearTheBottomOfAFullScreenScrollsTheTextUp) {
  FillScreen('x');
  GoTo(1, 23);
  ShowHeaderBox(String255(kTitle.c_str()), String255(kCredit.c_str()));
  EXPECT_EQ(PcConsoleScrollCount(), 2);
  for (int row = 1; row <= 20; ++row) EXPECT_EQ(FullRow(row), std::string(80, 'x')) << row;
  std::vector<std::vector<Cell>> rows = ExpectedRows(kTitle, kCredit, 0x07, kFilled);
  rows[2][79] = Cell{' ', 0x07};    // the old bottom right corner, never written
  rows[3][79] = Cell{' ', kFrame};  // scrolled in by a line feed
  ExpectBoxAt(21, rows, "scrolled");
  for (int column = 1; column <= kColumns; ++column) {
    EXPECT_EQ(Char(column, 25), ' ') << column;
    EXPECT_EQ(Attr(column, 25), kFrame) << column;
  }
  EXPECT_EQ(Cursor(), std::make_pair(1, 25));
}

}  // namespace
