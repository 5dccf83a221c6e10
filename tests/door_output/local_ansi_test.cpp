// The local ANSI interpreter on the simulated console: cursor moves at and past the edges,
// sequences that end as text, long and malformed parameters, renditions, line feeds and
// clears at the bottom row, and the bells.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pc/host/program_machine.h"
#include "screen_fixture.h"
#include "tests/support/case_name.h"

namespace {

using case_name::operator<<;

using LocalAnsiTest = ScreenTest;

struct CursorCase {
  const char* name;
  const char* bytes;  // fed after the cursor was put at column 10, row 20
  int column, row;
};

// Up and left stop at 1, but a move below or right of the screen is refused whole: from column 10,
// 70C reaches 80 while 71C would give 81 and stays at 10. H does the same, so 26;5 does not even
// change the column. Only five digits of a parameter count: 000051 is read as 00005, row 5.
const CursorCase kCursorCases[] = {
    {"H with row and column", "\x1b[5;10H", 10, 5},
    {"f like H", "\x1b[5;10f", 10, 5},
    {"H alone is home", "\x1b[H", 1, 1},
    {"H with zeros is home", "\x1b[0;0H", 1, 1},
    {"H with row only", "\x1b[7H", 1, 7},
    {"H with column only", "\x1b[;33H", 33, 1},
    {"H at the bottom right", "\x1b[25;80H", 80, 25},
    {"H below the screen stays", "\x1b[26;1H", 10, 20},
    {"H right of the screen stays", "\x1b[1;81H", 10, 20},
    {"H far off the screen stays", "\x1b[300;300H", 10, 20},
    {"up", "\x1b[3A", 10, 17},
    {"up without a number is one", "\x1b[A", 10, 19},
    {"up by zero is one", "\x1b[0A", 10, 19},
    {"up past the top stops on row 1", "\x1b[99A", 10, 1},
    {"down", "\x1b[2B", 10, 22},
    {"down past the bottom stays", "\x1b[99B", 10, 20},
    {"down to the last row", "\x1b[5B", 10, 25},
    {"right", "\x1b[5C", 15, 20},
    {"right past the edge stays", "\x1b[71C", 10, 20},
    {"right to the last column", "\x1b[70C", 80, 20},
    {"left", "\x1b[4D", 6, 20},
    {"left by zero is one", "\x1b[0D", 9, 20},
    {"left past column 1 stops there", "\x1b[99D", 1, 20},
    {"private marks are ignored", "\x1b[?5;7H", 7, 5},
    {"screen modes are not carried out", "\x1b[=3h\x1b[?7l", 10, 20},
    {"save, move, restore", "\x1b[s\x1b[1;1H\x1b[u", 10, 20},
    {"restore without save goes to 1,1", "\x1b[u", 1, 1},
    {"digits past the fifth are dropped", "\x1b[000051;12H", 12, 5},
    {"down without a number", "\x1b[B", 10, 21},
    {"down by zero", "\x1b[0B", 10, 21},
    {"right without a number", "\x1b[C", 11, 20},
    {"right by zero", "\x1b[0C", 11, 20},
    {"left without a number", "\x1b[D", 9, 20},
    {"up to exactly row 1", "\x1b[19A", 10, 1},
    {"up to row 0 is row 1", "\x1b[20A", 10, 1},
    {"left to column 0 is column 1", "\x1b[10D", 1, 20},
    {"down one row too far", "\x1b[6B", 10, 20},
    {"row 0 column 5", "\x1b[0;5H", 5, 1},
    {"row 5 column 0", "\x1b[5;0f", 1, 5},
    {"both missing", "\x1b[;H", 1, 1},
    {"third to fifth parameters ignored", "\x1b[3;4;5;6;7H", 4, 3},
    {"leading zeros", "\x1b[00005;00012H", 12, 5},
    {"sixth digit dropped", "\x1b[000050;12H", 12, 5},
    {"marks between the parameters", "\x1b[?3;=?4H", 4, 3},
    {"row off the screen, column fine", "\x1b[26;5H", 10, 20},
    {"column off the screen, row fine", "\x1b[5;81H", 10, 20},
    {"screen modes", "\x1b[?25l\x1b[=1h\x1b[7h", 10, 20},
    {"save here, go home, restore", "\x1b[s\x1b[H\x1b[u", 10, 20},
    {"a second save wins", "\x1b[s\x1b[3;3H\x1b[s\x1b[H\x1b[u", 3, 3},
    {"restore twice", "\x1b[s\x1b[H\x1b[u\x1b[H\x1b[u", 10, 20},
};

class CursorMoves : public ScreenTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorMoves, EndWhereExpectedAndShowNothing) {
  const CursorCase& c = GetParam();
  // The cursor is placed by a console call, so the interpreter has seen no byte before the case's
  // own.
  PcConsoleGoto(10, 20);
  Feed(c.bytes);
  EXPECT_EQ(Cursor(), std::make_pair(c.column, c.row));
  // A sequence that was refused or misread as text would leave characters behind; blank rows rule
  // that out.
  for (int row = 1; row <= kRows; ++row) EXPECT_EQ(Row(row), "") << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(Table, CursorMoves, ::testing::ValuesIn(kCursorCases), CaseName());

TEST_F(LocalAnsiTest, MovesAtTheEdgesOfTheScreenStayThere) {
  const struct {
    int column, row;
    const char* bytes;
    int toColumn, toRow;
  } cases[] = {
      {80, 10, "\x1b[C", 80, 10},         {1, 10, "\x1b[D", 1, 10},
      {10, 1, "\x1b[A", 10, 1},           {10, 25, "\x1b[B", 10, 25},
      {1, 1, "\x1b[24B\x1b[79C", 80, 25}, {80, 25, "\x1b[25;80H\x1b[C\x1b[B", 80, 25},
  };
  for (const auto& c : cases) {
    // The cases share one screen without a reset, so the scroll count after the loop covers all of
    // them.
    GoTo(c.column, c.row);
    Feed(c.bytes);
    // The added 1 skips the ESC byte, which would garble the message.
    EXPECT_EQ(Cursor(), std::make_pair(c.toColumn, c.toRow)) << c.bytes + 1;
  }
  EXPECT_EQ(PcConsoleScrollCount(), 0);
}

// The speaker log for one bell. The log grows with each bell, so two bells give this text twice.
const std::string kTwoTones = "on 400;wait 150;on 300;wait 100;off;";

struct TextCase {
  const char* name;
  std::string bytes;    // fed at 1,1 of a blank screen
  std::string shown;    // row 1 afterwards, in light grey on black
  bool beeps = false;   // the speaker sounded the bell's two tones once
  uint8_t attr = 0x07;  // the attribute of the shown text
};

// A broken sequence shows at most ten characters, counted from the bracket. In 1;2;3;4;5;6 the ten
// are the bracket through the 5; the fifth semicolon ends the sequence but is itself the eleventh
// and lost, and 6mA follows as plain text. With two-digit parameters the ten run out after 33 and
// its semicolon, so 44 and 55 vanish and 66H follows.
const TextCase kTextCases[] = {
    {"escape then a letter shows the letter",
     "\x1b"
     "x",
     "x"},
    {"a second escape is shown and ends the sequence", "\x1b\x1b[31mA", "\x1b[31mA"},
    {"two semicolons end as text", "\x1b[;;H", "[;;H"},
    {"sixth parameter ends as text, ten characters kept", "\x1b[1;2;3;4;5;6mA", "[1;2;3;4;56mA"},
    {"five parameters are fine", "\x1b[1;2;3;4;5mA", "A", false, 0x8F},
    {"unknown command shows the sequence", "\x1b[5zA", "[5zA"},
    {"pending characters past ten are lost", "\x1b[123456789Z", "[123456789"},
    {"control glyphs are shown", "\x1e\x1f\xfe\x01", "\x1e\x1f\xfe\x01"},
    {"carriage return and backspace", "abc\rX\x08\x08Y", "Ybc"},
    {"text wraps to the next row", std::string(81, 'w'), std::string(80, 'w')},
    {"escape then escape bracket", "\x1b[\x1b[31mA", "[\x1b[31mA", false},
    {"escape then question mark", "\x1b?A", "?A", false},
    {"escape then form feed shows its glyph", "ab\x1b\x0c", "ab\x0c", false},
    {"escape then backspace moves back", "ab\x1b\x08X", "aX", false},
    {"number then two semicolons", "\x1b[1;;H", "[1;;H", false},
    {"five parameters then a semicolon", "\x1b[1;2;3;4;5;m", "[1;2;3;4;5m", false},
    {"sixth parameter after two-digit ones", "\x1b[11;22;33;44;55;66H", "[11;22;33;66H", false},
    {"unknown command blank", "\x1b[ A", "[ A", false},
    {"unknown commands n M r", "\x1b[6n\x1b[2M\x1b[1;5r", "[6n[2M[1;5r", false},
    {"bell as the tenth pending character", "\x1b[12345678\x07", "[12345678", true},
    {"bell as the eleventh is lost", "\x1b[123456789\x07", "[123456789", false},
    {"bell after a semicolon", "\x1b[;\x07", "[;", true},
    {"bell after two semicolons is plain text", "\x1b[;;\x07", "[;;", true},
    {"long digits shown in full", "\x1b[1234567Z", "[1234567Z", false},
};

class TextShown : public ScreenTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextShown, OnTheFirstRow) {
  // Each case starts at 1,1 with the start attribute, so what is shown begins in the first cell of
  // row 1.
  Feed(GetParam().bytes);
  EXPECT_EQ(Row(1), GetParam().shown);
  EXPECT_EQ(PcHostSpeakerLog(), GetParam().beeps ? kTwoTones : "");
  // One byte fills one cell, so the length of the expected text is also the last column to check.
  for (size_t column = 1; column <= GetParam().shown.size(); ++column)
    EXPECT_EQ(Attr(static_cast<int>(column), 1), GetParam().attr) << column;
  // Every case must end back in plain text, even one whose sequence was broken; otherwise later
  // output would be swallowed as parameters.
  EXPECT_EQ(LocalAnsiState.ParserState, AnsiParser::PlainText);
}

INSTANTIATE_TEST_SUITE_P(Table, TextShown, ::testing::ValuesIn(kTextCases), CaseName());

TEST_F(LocalAnsiTest, FormFeedAsTheTenthPendingCharacterClears) {
  // The bracket and eight digits make nine pending characters and the form feed is the tenth, so
  // it is kept and clears the screen when the sequence is shown. One more digit would push it out.
  // Light grey on blue is 0x17, and the cleared cells take it.
  Feed("\x1b[0;44mabc\x1b[12345678\x0cZ");
  EXPECT_EQ(Row(1), "Z");
  EXPECT_EQ(Attr(1, 1), 0x17);
  EXPECT_EQ(Attr(80, 24), 0x17);
}

struct RenditionCase {
  std::string bytes;  // fed from the start state (light grey on black), then "X"
  uint8_t attr;       // the attribute of that X
};

std::string CaseTitle(const RenditionCase& c) {
  return CaseText(c.bytes);
}

// The expected values follow from a fixed order: undo the reversal, apply the parameter, reverse
// again, then add bold and blink. Take 5, 7 and 31 in turn: blink gives 0x87; reversal makes 0x78
// and blink adds its bit, 0xF8; for red that is swapped back to 0x8F, becomes 0x84, swaps to 0x48
// and ends as 0xC8.
const RenditionCase kRenditionCases[] = {
    {"\x1b[0m", 0x07},
    {"\x1b[31m", 0x04},
    {"\x1b[1;31m", 0x0C},
    {"\x1b[1;31m\x1b[32m", 0x0A},  // bold is sticky
    {"\x1b[1;31m\x1b[0;32m", 0x02},
    {"\x1b[1;8m", 0x08},  // dark grey: 8 blanks, bold brightens
    {"\x1b[8m", 0x00},
    {"\x1b[m", 0x0F},   // the one empty parameter counts as 1
    {"\x1b[4m", 0x0F},  // underline as high intensity
    {"\x1b[5m", 0x87},
    {"\x1b[6m", 0x87},
    {"\x1b[5m\x1b[0;32m", 0x02},
    {"\x1b[5;34m\x1b[1m", 0x89},
    {"\x1b[0;5;34;43m", 0xE1},
    {"\x1b[0;1;5;37;41m", 0xCF},
    {"\x1b[44m\x1b[33m", 0x16},
    {"\x1b[7m", 0x70},
    {"\x1b[7m\x1b[31m", 0x40},  // red goes to the background of the reversed pair
    {"\x1b[7m\x1b[42m", 0x72},  // and green to its foreground
    {"\x1b[7;27m", 0x07},
    {"\x1b[7m\x1b[27m\x1b[31m", 0x04},
    {"\x1b[7m\x1b[0m", 0x07},
    {"\x1b[1m\x1b[7m", 0xF8},               // the swap moves the bright bit into blink
    {"\x1b[0;22;25;39;49m\x1b[99m", 0x07},  // values without meaning change nothing
    {"\x1b[0;35;46m\x1b[8m", 0x00},
    {"\x1b[;31m", 0x0C},         // the missing first parameter is 1: bold
    {"\x1b[31;m", 0x0C},         // and so is a missing last one
    {"\x1b[0;m", 0x0F},          //
    {"\x1b[1;0;31m", 0x04},      // 0 in the middle resets
    {"\x1b[0;0;0;0;31m", 0x04},  // the fifth parameter is carried out
    {"\x1b[00031m", 0x04},       // five digits
    {"\x1b[000031m", 0x07},      // six: the value is 3, which means nothing
    {"\x1b[2;3;9;22;38m\x1b[48;100;39;49m", 0x07},
    {"\x1b[36;45m", 0x53},
    {"\x1b[1;30m", 0x08},
    {"\x1b[5;8m", 0x80},
    {"\x1b[7;8m", 0x00},
    {"\x1b[1;7;8m", 0x08},
    {"\x1b[7m\x1b[7m", 0x70},
    {"\x1b[44;7m", 0x71},
    {"\x1b[7;44m", 0x71},
    {"\x1b[7m\x1b[1m", 0x78},
    {"\x1b[5m\x1b[7m", 0xF8},
    {"\x1b[5m\x1b[7m\x1b[31m", 0xC8},
    // The swap of a bold reversed pair leaves the blink bit set after the reversal ends;
    // a foreground colour keeps it, a background colour clears it.
    {"\x1b[1m\x1b[7m\x1b[27m", 0x8F},
    {"\x1b[1m\x1b[7m\x1b[27m\x1b[32m", 0x8A},
    {"\x1b[1m\x1b[7m\x1b[27m\x1b[41m", 0x4F},
    {"\x1b[5;41m\x1b[44m", 0x97},
    {"\x1b[1;33;44m\x1b[m", 0x1E},
    {"\x1b[1m\x1b[0m\x1b[34m", 0x01},
};

class Rendition : public ScreenTest, public ::testing::WithParamInterface<RenditionCase> {};

TEST_P(Rendition, GivesTheAttribute) {
  Feed(GetParam().bytes + "X");
  // Just the X may appear: a rendition that leaked characters would push it to the right.
  EXPECT_EQ(Row(1), "X");
  EXPECT_EQ(Attr(1, 1), GetParam().attr);
  EXPECT_EQ(PcConsoleAttr(), GetParam().attr);
}

INSTANTIATE_TEST_SUITE_P(Table, Rendition, ::testing::ValuesIn(kRenditionCases), CaseTitled());

TEST_F(LocalAnsiTest, EveryColourDigitMapsToItsPcColour) {
  // Red and blue, and with them yellow and cyan, change places between the two numberings: digit 1
  // is PC colour 4, digit 4 is 1.
  const int pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int digit = 0; digit < 8; ++digit) {
    for (int back = 0; back < 8; ++back) {
      LocalAnsiReset();
      GoTo(1, 1);
      // The leading 0 clears the flags and colours, so each of the 64 pairs stands alone. 31 with
      // 44 gives 0x14.
      Feed("\x1b[0;3" + std::to_string(digit) + ";4" + std::to_string(back) + "mX");
      EXPECT_EQ(Attr(1, 1), (pc[back] << 4) | pc[digit]) << digit << back;
    }
  }
}

// A line feed in plain text scrolls in a row blank on black in the current foreground;
// every other way of scrolling uses the whole attribute.
TEST_F(LocalAnsiTest, OnlyAPlainLineFeedScrollsInABlackRow) {
  const struct {
    const char* name;
    const char* bytes;  // fed at column 5 of row 25
    // The unknown command shows its bracket at column 5 before the line feed moves down, hence
    // column 6. A line feed alone keeps the column, and text written at column 80 wraps to 1.
    int cursorColumn;
    uint8_t newRow;
  } cases[] = {
      {"line feed", "\n", 5, 0x0E},
      {"line feed after escape", "\x1b\n", 5, 0x9E},
      {"line feed as an unknown command", "\x1b[\n", 6, 0x9E},
      {"text past the last column", "\x1b[25;80HA", 1, 0x9E},
  };
  for (const auto& c : cases) {
    // Console and interpreter hold separate state and both must start afresh: each case expects a
    // scroll count of exactly 1, and flags left on would change the colours.
    PcHostConsoleReset();
    LocalAnsiReset();
    // Blink 0x80, blue background 0x10 and bright yellow 0x0E make 0x9E. A plain line feed keeps
    // the low half, 0x0E, for the new row.
    Feed("top\x1b[0;5;1;33;44m");
    GoTo(5, 25);
    Feed(c.bytes);
    EXPECT_EQ(PcConsoleScrollCount(), 1) << c.name;
    EXPECT_EQ(Cursor(), std::make_pair(c.cursorColumn, 25)) << c.name;
    EXPECT_EQ(Row(1), "") << c.name;  // "top" scrolled off
    for (int column = 1; column <= kColumns; ++column) {
      ASSERT_EQ(Char(column, 25), ' ') << c.name << " " << column;
      ASSERT_EQ(Attr(column, 25), c.newRow) << c.name << " " << column;
    }
    // The black row must come from a temporary change: after the line feed the full attribute is
    // in force again.
    EXPECT_EQ(PcConsoleAttr(), 0x9E) << c.name;
  }
}

TEST_F(LocalAnsiTest, ALineFeedAboveTheBottomRowKeepsTheAttribute) {
  // A line feed goes down without returning to column 1, so c lands in column 3 of row 2. Red on
  // green is 0x24.
  Feed("\x1b[0;31;42mab\nc");
  EXPECT_EQ(PcConsoleScrollCount(), 0);
  EXPECT_EQ(Char(3, 2), 'c');
  EXPECT_EQ(Attr(3, 2), 0x24);
  // No row was scrolled in, so the row below keeps its start attribute.
  EXPECT_EQ(Attr(1, 3), 0x07);
}

// Clears that end at the bottom right corner blank it without scrolling.
TEST_F(LocalAnsiTest, ClearsAtTheBottomRightCornerDoNotScroll) {
  // On row 25 the last cell is the delicate one, since writing a character there scrolls the
  // console. The cases at column 79 and the clears from column 1 check that the range is neither
  // cut short nor run over at that edge.
  const struct {
    const char* bytes;
    int column;       // the cursor's column on row 25
    int firstRow;     // rows firstRow..25 are touched ...
    int firstColumn;  // ... from this column of the first one
    int lastColumn;   // ... to this one of row 25
  } cases[] = {
      {"\x1b[0J", 80, 25, 80, 80}, {"\x1b[0K", 80, 25, 80, 80}, {"\x1b[1K", 80, 25, 1, 80},
      {"\x1b[2K", 80, 25, 1, 80},  {"\x1b[K", 1, 25, 1, 80},    {"\x1b[1J", 80, 1, 1, 80},
      {"\x1b[1K", 79, 25, 1, 79},  {"\x1b[0J", 1, 25, 1, 80},   {"\x1b[1J", 79, 1, 1, 79},
  };
  for (const auto& c : cases) {
    PcHostConsoleReset();
    LocalAnsiReset();
    // Two attributes tell the cells apart: the whole screen is first cleared to 0x4F, then 0x1E is
    // set for the clear under test. All cells are blank either way, so only attributes are
    // compared.
    Feed("\x1b[0;1;37;41m\x1b[2J\x1b[0;1;33;44m");
    GoTo(c.column, 25);
    Feed(c.bytes);
    EXPECT_EQ(PcConsoleScrollCount(), 0) << c.bytes + 1;
    EXPECT_EQ(Cursor(), std::make_pair(c.column, 25)) << c.bytes + 1;
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        // Row times 100 plus column numbers the cells in reading order, since columns stay below
        // 100: 80,25 is 2580. The range always ends on row 25, hence the fixed 2500 below.
        int at = row * 100 + column;
        bool cleared = at >= c.firstRow * 100 + c.firstColumn && at <= 2500 + c.lastColumn;
        ASSERT_EQ(Attr(column, row), cleared ? 0x1E : 0x4F)
            << c.bytes + 1 << " at " << column << "," << row;
      }
    }
  }
}

// Clears keep the rendition flags and the cursor; a clear of the whole screen homes it.
TEST_F(LocalAnsiTest, ClearsLeaveTheRenditionAlone) {
  Feed("\x1b[1;5;7;32;41m");
  // Read from the console rather than written out, because the point is that it stays the same,
  // whatever the flags made of it.
  uint8_t attr = PcConsoleAttr();
  // The clear of the whole screen is not in this list because it moves the cursor to 1,1.
  for (const char* clear : {"\x1b[0J", "\x1b[1J", "\x1b[0K", "\x1b[1K", "\x1b[2K"}) {
    GoTo(7, 7);
    Feed(clear);
    EXPECT_EQ(PcConsoleAttr(), attr) << clear + 1;
    EXPECT_EQ(Cursor(), std::make_pair(7, 7)) << clear + 1;
  }
  // The A is written after the first clear and wiped by the form feed, so B at 1,1 shows that both
  // homed the cursor. The literal is split because B is a hex digit and would join the escape
  // before it.
  Feed(
      "\x1b[2JA\x0c"
      "B");
  EXPECT_EQ(Row(1), "B");
  EXPECT_EQ(Attr(1, 1), attr);
  EXPECT_EQ(Attr(80, 25), attr);
}

// Output in pieces of any size gives the same screen as one piece: the interpreter's
// state carries over between texts.
TEST_F(LocalAnsiTest, TheSameBytesInPiecesOfAnySizeGiveTheSameScreen) {
  // The text mixes saved positions, wraps, line feeds, clears, unknown text after ESC and
  // sequences too long or broken, so that cuts fall in many parser states.
  const std::string bytes =
      "ab\x1b[1;31mcd\x1b[5;10Hef\x1b[sgh\x1b[2;2H\x1b[uij\x1b[7mkl\x1b[27;44mmn\x1b[;;H"
      "\x1b[1;2;3;4;5;6mop\x1bxqr\x1b[3Ast\x1b[99Cuv\x1b[2Dwx\x1b[0Kyz\x1b[1Kab\r\ncd"
      "\x1b[12345678901mef\x1b[0;33;46m\x1b[25;78Hwrap around\nlast\x1b[1J\x1b[m!";
  std::vector<std::pair<std::string, std::string>> screens;
  // The first size feeds everything at once and gives the reference, screens[0]. Size 1 cuts at
  // every possible place; 3 and 7 move the cuts around within the sequences.
  for (size_t piece : {bytes.size(), size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
    PcHostConsoleReset();
    LocalAnsiReset();
    for (size_t at = 0; at < bytes.size(); at += piece) {
      std::string part = bytes.substr(at, piece);
      WriteLocal(String255(part.data(), part.size()));
    }
    std::string chars, attrs;
    for (int row = 1; row <= kRows; ++row) {
      chars += FullRow(row);
      for (int column = 1; column <= kColumns; ++column)
        attrs += static_cast<char>(Attr(column, row));
    }
    // Cursor, attribute and scroll count are added to the characters, so a difference that has not
    // yet reached a cell is still caught.
    chars += std::to_string(PcConsoleColumn()) + "," + std::to_string(PcConsoleRow()) + "," +
             std::to_string(PcConsoleAttr()) + "," + std::to_string(PcConsoleScrollCount());
    screens.emplace_back(chars, attrs);
  }
  for (size_t i = 1; i < screens.size(); ++i) {
    EXPECT_EQ(screens[i].first, screens[0].first) << i;
    EXPECT_EQ(screens[i].second, screens[0].second) << i;
  }
}

// A text handed over at once gives the screen, cursor, attribute and scroll count of the same
// bytes one by one, whichever byte stands wherever in it: the runs of plain text are found
// a word at a time and go to the console whole, cut by the bytes the interpreter or the
// console carries out, from the top left and across the last row's end into a scroll.
TEST_F(LocalAnsiTest, ATextAtOnceIsTheSameAsByteByByte) {
  std::vector<uint8_t> bytes;
  for (int ch = 0; ch < 0x20; ++ch)
    if (ch != 7) bytes.push_back(static_cast<uint8_t>(ch));  // BEL: its tones, tested apart
  for (uint8_t ch : {0x20, 0x41, 0x7F, 0x80, 0x9B, 0xFF}) bytes.push_back(ch);
  auto screen = [] {
    std::string state;
    for (int row = 1; row <= kRows; ++row)
      for (int column = 1; column <= kColumns; ++column) {
        state += static_cast<char>(Char(column, row));
        state += static_cast<char>(Attr(column, row));
      }
    return state + std::to_string(PcConsoleColumn()) + "," + std::to_string(PcConsoleRow()) + "," +
           std::to_string(PcConsoleAttr()) + "," + std::to_string(PcConsoleScrollCount()) + "," +
           std::to_string(LocalAnsiState.ParserState);
  };
  auto start = [](int column, int row) {
    PcHostConsoleReset();
    LocalAnsiReset();
    Feed("first row\r\n\x1b[1;33;44m");
    PcConsoleGoto(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
  };
  for (size_t length : {size_t{9}, size_t{21}}) {
    for (std::pair<int, int> from : {std::make_pair(1, 1), std::make_pair(70, 25)}) {
      for (uint8_t ch : bytes) {
        for (size_t at = 0; at < length; ++at) {
          std::string text(length, 'q');
          text[at] = static_cast<char>(ch);
          start(from.first, from.second);
          for (char one : text) LocalAnsi(static_cast<uint8_t>(one));
          const std::string oneByOne = screen();
          start(from.first, from.second);
          LocalAnsiText(text.data(), text.size());
          ASSERT_EQ(screen(), oneByOne) << "byte " << int(ch) << " at " << at << " of " << length
                                        << " from column " << from.first;
        }
      }
    }
  }
}

TEST_F(LocalAnsiTest, StateSurvivesFromOneTextToTheNext) {
  // Each kind of state crosses a text boundary: the bold flag, a number cut between 3 and 1, the
  // saved position 5,5 and an open bracket. Joined, the number is 31, so R is bright red, 0x0C,
  // and the star lands at the saved position in the same colour.
  Feed("\x1b[1m");
  Feed("\x1b[3");
  Feed("1mR\x1b[5;5H\x1b[s");
  Feed("\x1b[1;1H");
  Feed("\x1b[");
  Feed("u*");
  EXPECT_EQ(Char(1, 1), 'R');
  EXPECT_EQ(Attr(1, 1), 0x0C);
  EXPECT_EQ(Char(5, 5), '*');
  EXPECT_EQ(Attr(5, 5), 0x0C);
}

TEST_F(LocalAnsiTest, FlagsSurviveATextShownAsSequenceText) {
  // The second semicolon breaks the sequence off and its text is shown, but this drops only the
  // parser's state. Blink, set before, still colours that text: 0x87.
  Feed("\x1b[5m\x1b[;;HA");
  EXPECT_EQ(Row(1), "[;;HA");
  EXPECT_EQ(Attr(1, 1), 0x87);
}

TEST_F(LocalAnsiTest, LineFeedScrollsInABlackRow) {
  // The text stands in columns 1 to 3 of row 25, and the line feed scrolls it to row 24 with its
  // own 0x16. The new row takes only the low half, 0x06, and the cursor stays in column 4.
  Feed("\x1b[0;33;44m\x1b[25;1Htop\n");
  EXPECT_EQ(Row(24), "top");
  EXPECT_EQ(Attr(1, 24), 0x16);
  for (int column = 1; column <= kColumns; ++column) {
    EXPECT_EQ(Char(column, 25), ' ');
    EXPECT_EQ(Attr(column, 25), 0x06) << "column " << column;
  }
  EXPECT_EQ(Cursor(), std::make_pair(4, 25));
  Feed("B");
  EXPECT_EQ(Attr(4, 25), 0x16);  // the attribute is back after the line feed
}

TEST_F(LocalAnsiTest, FormFeedClearsTheScreen) {
  Feed("\x1b[0;41mabc\x1b[10;10Hdef\x0c");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(10), "");
  // A cell never written to shows that the clear covers the whole screen in the current attribute:
  // red background 0x40 with light grey 7.
  EXPECT_EQ(Attr(40, 12), 0x47);
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

TEST_F(LocalAnsiTest, FormFeedAsAnUnknownCommandShowsTheBracketThenClears) {
  // The form feed is no known command, so the pending text is shown: first the bracket after abc,
  // then the form feed acts and clears it all. Z at 1,1 proves it was carried out, not drawn as a
  // glyph.
  Feed("abc\x1b[\x0cZ");
  EXPECT_EQ(Row(1), "Z");
}

TEST_F(LocalAnsiTest, EscapeIsNeverShown) {
  Feed("a\x1b");
  EXPECT_EQ(Row(1), "a");
  EXPECT_EQ(LocalAnsiState.ParserState, AnsiParser::AfterEscape);
  Feed("[1;");
  EXPECT_EQ(LocalAnsiState.ParserState, AnsiParser::AfterSemicolon);
  // The semicolon opens the second parameter at once, before any digit of it arrives.
  EXPECT_EQ(LocalAnsiState.ParamCount, 2);
  Feed("32mb");
  EXPECT_EQ(Row(1), "ab");
  // The 1 came in one text and the 32 in another; both count, giving bold green, 0x0A.
  EXPECT_EQ(Attr(2, 1), 0x0A);
  EXPECT_EQ(LocalAnsiState.ParserState, AnsiParser::PlainText);
  EXPECT_TRUE(LocalAnsiState.PendingChars.Empty());
}

TEST_F(LocalAnsiTest, ResetGivesTheStartState) {
  // The setup turns all three flags on, saves 3,3 and stops inside a number, so the checks below
  // find values that the reset really had to change.
  Feed("\x1b[1;5;7m\x1b[3;3H\x1b[s\x1b[12");
  LocalAnsiReset();
  EXPECT_EQ(LocalAnsiState.ParserState, AnsiParser::PlainText);
  EXPECT_FALSE(LocalAnsiState.BoldOn);
  EXPECT_FALSE(LocalAnsiState.BlinkOn);
  EXPECT_FALSE(LocalAnsiState.ReverseOn);
  EXPECT_EQ(LocalAnsiState.SavedColumn, 1);
  EXPECT_EQ(LocalAnsiState.SavedRow, 1);
  EXPECT_EQ(LocalAnsiState.ParamCount, 1);
  EXPECT_TRUE(LocalAnsiState.ParamTexts[0].Empty());
  EXPECT_EQ(LocalAnsiState.ScreenColumns, 80);
  EXPECT_EQ(LocalAnsiState.ScreenRows, 25);
}

// Clears: the screen is filled with "x", the cursor put at column 10 of row 5, the
// attribute set to white on red, then the sequence; the cells between two positions in
// reading order are blank in that attribute, all others untouched.
struct ClearCase {
  const char* bytes;
  int fromColumn, fromRow, toColumn, toRow;  // 0: nothing cleared
  int cursorColumn, cursorRow;
};

std::string CaseTitle(const ClearCase& c) {
  return CaseText(c.bytes);
}

// A missing parameter counts as 2 here, not as 1 like in the moves, so J and K alone clear the
// whole screen or row. 2J takes the cursor home, while 2K leaves it where it was. Numbers above 2
// clear nothing and show nothing.
const ClearCase kClearCases[] = {
    {"\x1b[0J", 10, 5, 80, 25, 10, 5},
    {"\x1b[1J", 1, 1, 10, 5, 10, 5},
    {"\x1b[2J", 1, 1, 80, 25, 1, 1},
    {"\x1b[J", 1, 1, 80, 25, 1, 1},  // a missing parameter means the whole screen
    {"\x1b[3J", 0, 0, 0, 0, 10, 5},
    {"\x1b[0K", 10, 5, 80, 5, 10, 5},
    {"\x1b[1K", 1, 5, 10, 5, 10, 5},
    {"\x1b[2K", 1, 5, 80, 5, 10, 5},
    {"\x1b[K", 1, 5, 80, 5, 10, 5},
    {"\x1b[5K", 0, 0, 0, 0, 10, 5},
};

class Clears : public ScreenTest, public ::testing::WithParamInterface<ClearCase> {};

// Compares positions in reading order, both ends included. For 1J at column 10, row 5 the range is
// 101 to 510, so column 11 of that row, 511, is outside. A fromRow of 0 means an empty range.
bool Between(int column, int row, int fromColumn, int fromRow, int toColumn, int toRow) {
  int at = row * 100 + column;
  return fromRow != 0 && at >= fromRow * 100 + fromColumn && at <= toRow * 100 + toColumn;
}

TEST_P(Clears, BlankExactlyTheirCells) {
  const ClearCase& c = GetParam();
  FillScreen('x');
  PcConsoleGoto(10, 5);
  // Sent after the fill, so the x cells keep 0x07 and any cell in 0x4F must come from the clear.
  Feed("\x1b[0;1;37;41m");
  Feed(c.bytes);
  EXPECT_EQ(Cursor(), std::make_pair(c.cursorColumn, c.cursorRow));
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // FillScreen leaves the last cell empty, so neither expectation fits it; the tests of the
      // bottom right corner cover it.
      if (column == kColumns && row == kRows) continue;
      if (Between(column, row, c.fromColumn, c.fromRow, c.toColumn, c.toRow)) {
        ASSERT_EQ(Char(column, row), ' ') << column << "," << row;
        ASSERT_EQ(Attr(column, row), 0x4F) << column << "," << row;
      } else {
        ASSERT_EQ(Char(column, row), 'x') << column << "," << row;
        ASSERT_EQ(Attr(column, row), 0x07) << column << "," << row;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Clears, ::testing::ValuesIn(kClearCases), CaseTitled());

struct RegionCase {
  int fromColumn, fromRow, toColumn, toRow;
};

// Built from the numbers with underscores, because gtest takes only letters, digits and
// underscores in the name of a parameterized case.
std::string CaseTitle(const RegionCase& c) {
  return "from_" + std::to_string(c.fromColumn) + "_" + std::to_string(c.fromRow) + "_to_" +
         std::to_string(c.toColumn) + "_" + std::to_string(c.toRow);
}

// From 70,2 to 5,4 means the end of row 2, all of row 3 and the start of row 4, not a rectangle.
// From 80,9 to 1,10 is just two cells across a row end, and 40,12 to itself is a single one.
const RegionCase kRegionCases[] = {
    {5, 3, 10, 3},  {1, 7, 80, 7},  {70, 2, 5, 4},    {1, 1, 80, 24},
    {80, 9, 1, 10}, {3, 24, 2, 25}, {40, 12, 40, 12}, {1, 1, 80, 25},
};

class Regions : public ScreenTest, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(Regions, BlankInReadingOrderAndKeepTheCursor) {
  const RegionCase& c = GetParam();
  FillScreen('x');
  PcConsoleGoto(33, 17);
  PcConsoleSetAttr(0x1E);
  // Called directly, since J and K give only ranges that touch the cursor or a screen or row edge.
  // The values are at most 80, so the casts lose nothing.
  ClearRegion(static_cast<uint8_t>(c.fromColumn), static_cast<uint8_t>(c.fromRow),
              static_cast<uint8_t>(c.toColumn), static_cast<uint8_t>(c.toRow));
  EXPECT_EQ(Cursor(), std::make_pair(33, 17));
  // The ranges that reach row 25, above all the one ending at 80,25, must not push the screen up.
  EXPECT_EQ(PcConsoleScrollCount(), 0);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      bool blank = Between(column, row, c.fromColumn, c.fromRow, c.toColumn, c.toRow);
      bool corner = column == kColumns && row == kRows;  // never filled
      // The corner is blank whether or not it was cleared, so for that cell only the attribute
      // check below tells the difference.
      ASSERT_EQ(Char(column, row), blank || corner ? ' ' : 'x') << column << "," << row;
      ASSERT_EQ(Attr(column, row), blank ? 0x1E : 0x07) << column << "," << row;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Regions, ::testing::ValuesIn(kRegionCases), CaseTitled());

}  // namespace

namespace {

using case_name::operator<<;

struct BeepCase {
  std::string bytes;
  std::string speaker;
  std::string shown;
};

std::string CaseTitle(const BeepCase& c) {
  return CaseText(c.bytes);
}

// A bell sounds when its byte is carried out, not when a sequence is merely open. In the last case
// the third bell is plain text's neighbour only in appearance: it ends the sequence as an unknown
// command, so the bracket is shown and the tones sound as usual.
const BeepCase kBeepCases[] = {
    {"a\x07"
     "b",
     kTwoTones, "ab"},
    {"\x07\x07", kTwoTones + kTwoTones, ""},
    {"\x1b[\x07", kTwoTones, "["},  // BEL as an unknown command
    {"\x1b[5", "", ""},             // an unfinished sequence sounds nothing
    {"\x07"
     "a\x07\x07"
     "b\x1b[\x07"
     "c",
     kTwoTones + kTwoTones + kTwoTones + kTwoTones, "ab[c"},  // no bell takes a cell
};

class Beeps : public ScreenTest, public ::testing::WithParamInterface<BeepCase> {};

TEST_P(Beeps, TwoTones) {
  Feed(GetParam().bytes);
  // The log is compared whole, so a missing, extra or different tone fails the case.
  EXPECT_EQ(PcHostSpeakerLog(), GetParam().speaker);
  EXPECT_EQ(Row(1), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, Beeps, ::testing::ValuesIn(kBeepCases), CaseTitled());

}  // namespace

namespace {

using case_name::operator<<;

TEST_F(ScreenTest, ReportArrowsAndSquareShowTheirGlyphs) {
  Feed("\x1e up \x1f down \xfe");
  // A result of 0 means the row begins with this text; the blanks that fill the rest of the row
  // need not be spelled out. Bytes 0x1e, 0x1f and 0xfe must come out as glyphs, not be dropped as
  // control characters.
  EXPECT_EQ(PcHostScreenRowText(1).find("▲ up ▼ down ■ "), 0u);
}

}  // namespace
