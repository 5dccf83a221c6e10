// The header box cell by cell on a screen that already holds text: what it overwrites,
// what it leaves, the colours in force before and after it, and its scrolling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/header_box.h"
#include "local_screen_fixture.h"

namespace acceptance {
namespace {

constexpr uint8_t kFrame = 0x08;   // dark grey on black
constexpr uint8_t kBright = 0x0F;  // bright white on black
constexpr uint8_t kFilled = 0x07;  // the attribute of the "x" cells

const std::string kTitle = "VORTALIX v1.60      March 2, 1996";
const std::string kCredit = "Credit line of thirty-two chars!";

std::string Times(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

struct Cell {
  char ch;
  uint8_t attr;
};

// The 80 cells of the box's rows on a screen filled with "x" (attribute 07h); row 1's
// blanks take `before`, the attribute in force when the box is drawn.
std::vector<std::vector<Cell>> ExpectedRows(const std::string& title, const std::string& credit,
                                            uint8_t before) {
  std::vector<std::vector<Cell>> rows(4, std::vector<Cell>(80, Cell{'x', kFilled}));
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

class HeaderBoxOnText : public LocalScreen {
 protected:
  static void ExpectRow(int row, const std::vector<Cell>& cells, const std::string& what) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = cells[column - 1];
      EXPECT_EQ(Char(column, row), static_cast<uint8_t>(cell.ch))
          << what << " row " << row << " column " << column;
      EXPECT_EQ(Attr(column, row), cell.attr) << what << " row " << row << " column " << column;
    }
  }
};

TEST_F(HeaderBoxOnText, OverwritesColumnsOneTo79AndKeepsTheRest) {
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
    Fill('x');
    GoTo(1, 3);
    Show(c.before);
    ShowHeaderBox(String255(kTitle.c_str()), String255(kCredit.c_str()));
    std::vector<std::vector<Cell>> rows = ExpectedRows(kTitle, kCredit, c.attr);
    for (int i = 0; i < 4; ++i) ExpectRow(3 + i, rows[i], c.before + 1);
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
TEST_F(HeaderBoxOnText, BoldStaysOnAfterTheBox) {
  ShowHeaderBox(String255("t"), String255("c"));
  Show("\x1b[32mG\x1b[44mB");
  EXPECT_EQ(Row(5), "GB");
  EXPECT_EQ(Attr(1, 5), 0x0A);
  EXPECT_EQ(Attr(2, 5), 0x1A);
}

// Title and credit go to the screen as they are: no colour codes or macros are expanded.
TEST_F(HeaderBoxOnText, CodesInTitleAndCreditAreShownAsText) {
  DoorState.AnsiEnabled = true;
  const std::string title = "|12@X1F@USERNAME@";
  const std::string credit = "@KITVERSION@|07";
  Fill('x');
  ShowHeaderBox(String255(title.c_str()), String255(credit.c_str()));
  std::vector<std::vector<Cell>> rows = ExpectedRows(title, credit, 0x07);
  for (int i = 0; i < 4; ++i) ExpectRow(1 + i, rows[i], "codes");
}

TEST_F(HeaderBoxOnText, TitleAndCreditAreCutAt33And32) {
  const std::string title = std::string(33, 'T') + "overflow";
  const std::string credit = std::string(32, 'C') + "overflow";
  Fill('x');
  ShowHeaderBox(String255(title.c_str()), String255(credit.c_str()));
  std::vector<std::vector<Cell>> rows = ExpectedRows(title, credit, 0x07);
  for (int i = 0; i < 4; ++i) ExpectRow(1 + i, rows[i], "long");
  EXPECT_EQ(Char(36, 3), ' ');
  EXPECT_EQ(Char(78, 3), ' ');
}

// Drawn from row 23 of a full screen, the box scrolls twice: rows 21 to 24 hold it, the
// text above moves up with it, and the rows its line feeds scroll in are blank on black
// in the frame's dark grey.
TEST_F(HeaderBoxOnText, DrawnNearTheBottomOfAFullScreenScrollsTheTextUp) {
  Fill('x');
  GoTo(1, 23);
  ShowHeaderBox(String255(kTitle.c_str()), String255(kCredit.c_str()));
  EXPECT_EQ(PcConsoleScrollCount(), 2);
  for (int row = 1; row <= 20; ++row) EXPECT_EQ(FullRow(row), std::string(80, 'x')) << row;
  std::vector<std::vector<Cell>> rows = ExpectedRows(kTitle, kCredit, kFilled);
  rows[2][79] = Cell{' ', kFilled};  // the old bottom right corner, never written
  rows[3][79] = Cell{' ', kFrame};   // scrolled in by a line feed
  for (int i = 0; i < 4; ++i) ExpectRow(21 + i, rows[i], "scrolled");
  for (int column = 1; column <= kColumns; ++column) {
    EXPECT_EQ(Char(column, 25), ' ') << column;
    EXPECT_EQ(Attr(column, 25), kFrame) << column;
  }
  EXPECT_EQ(Cursor(), std::make_pair(1, 25));
}

}  // namespace
}  // namespace acceptance
