// The local ANSI interpreter on the simulated console.
#include <gtest/gtest.h>

#include <string>

#include "screen_fixture.h"

namespace {

using LocalAnsiTest = ScreenTest;

struct CursorCase {
  const char* name;
  const char* bytes;  // fed after the cursor was put at column 10, row 20
  int column, row;
};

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
};

class CursorMoves : public ScreenTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorMoves, EndWhereExpectedAndShowNothing) {
  const CursorCase& c = GetParam();
  PcConsoleGoto(10, 20);
  Feed(c.bytes);
  EXPECT_EQ(Cursor(), std::make_pair(c.column, c.row));
  for (int row = 1; row <= kPcScreenRows; ++row) EXPECT_EQ(Row(row), "") << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(Table, CursorMoves, ::testing::ValuesIn(kCursorCases),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

struct TextCase {
  const char* name;
  std::string bytes;
  std::string shown;  // row 1 afterwards
};

const TextCase kTextCases[] = {
    {"escape then a letter shows the letter",
     "\x1b"
     "x",
     "x"},
    {"a second escape is shown and ends the sequence", "\x1b\x1b[31mA", "\x1b[31mA"},
    {"two semicolons end as text", "\x1b[;;H", "[;;H"},
    {"sixth parameter ends as text, ten characters kept", "\x1b[1;2;3;4;5;6mA", "[1;2;3;4;56mA"},
    {"five parameters are fine", "\x1b[1;2;3;4;5mA", "A"},
    {"unknown command shows the sequence", "\x1b[5zA", "[5zA"},
    {"pending characters past ten are lost", "\x1b[123456789Z", "[123456789"},
    {"control glyphs are shown", "\x1e\x1f\xfe\x01", "\x1e\x1f\xfe\x01"},
    {"carriage return and backspace", "abc\rX\x08\x08Y", "Ybc"},
    {"text wraps to the next row", std::string(81, 'w'), std::string(80, 'w')},
};

class TextShown : public ScreenTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextShown, OnTheFirstRow) {
  Feed(GetParam().bytes);
  EXPECT_EQ(Row(1), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, TextShown, ::testing::ValuesIn(kTextCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p)
    name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

struct RenditionCase {
  std::string bytes;  // fed from the start state (light grey on black), then "X"
  uint8_t attr;       // the attribute of that X
};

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
};

class Rendition : public ScreenTest, public ::testing::WithParamInterface<RenditionCase> {};

TEST_P(Rendition, GivesTheAttribute) {
  Feed(GetParam().bytes + "X");
  EXPECT_EQ(Char(1, 1), 'X');
  EXPECT_EQ(Attr(1, 1), GetParam().attr);
  EXPECT_EQ(PcConsoleAttr(), GetParam().attr);
}

INSTANTIATE_TEST_SUITE_P(Table, Rendition, ::testing::ValuesIn(kRenditionCases));

TEST_F(LocalAnsiTest, StateSurvivesFromOneTextToTheNext) {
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
  Feed("\x1b[5m\x1b[;;HA");
  EXPECT_EQ(Row(1), "[;;HA");
  EXPECT_EQ(Attr(1, 1), 0x87);
}

TEST_F(LocalAnsiTest, LineFeedScrollsInABlackRow) {
  Feed("\x1b[0;33;44m\x1b[25;1Htop\n");
  EXPECT_EQ(Row(24), "top");
  EXPECT_EQ(Attr(1, 24), 0x16);
  for (int column = 1; column <= kPcScreenColumns; ++column) {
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
  EXPECT_EQ(Attr(40, 12), 0x47);
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

TEST_F(LocalAnsiTest, FormFeedAsAnUnknownCommandShowsTheBracketThenClears) {
  Feed("abc\x1b[\x0cZ");
  EXPECT_EQ(Row(1), "Z");
}

TEST_F(LocalAnsiTest, EscapeIsNeverShown) {
  Feed("a\x1b");
  EXPECT_EQ(Row(1), "a");
  EXPECT_EQ(LocalAnsiState.ParserState, AnsiParser::AfterEscape);
  Feed("[1;");
  EXPECT_EQ(LocalAnsiState.ParserState, AnsiParser::AfterSemicolon);
  EXPECT_EQ(LocalAnsiState.ParamCount, 2);
  Feed("32mb");
  EXPECT_EQ(Row(1), "ab");
  EXPECT_EQ(Attr(2, 1), 0x0A);
  EXPECT_EQ(LocalAnsiState.ParserState, AnsiParser::PlainText);
  EXPECT_TRUE(LocalAnsiState.PendingChars.Empty());
}

TEST_F(LocalAnsiTest, ResetGivesTheStartState) {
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

bool Between(int column, int row, int fromColumn, int fromRow, int toColumn, int toRow) {
  int at = row * 100 + column;
  return fromRow != 0 && at >= fromRow * 100 + fromColumn && at <= toRow * 100 + toColumn;
}

TEST_P(Clears, BlankExactlyTheirCells) {
  const ClearCase& c = GetParam();
  FillScreen('x');
  PcConsoleGoto(10, 5);
  Feed("\x1b[0;1;37;41m");
  Feed(c.bytes);
  EXPECT_EQ(Cursor(), std::make_pair(c.cursorColumn, c.cursorRow));
  for (int row = 1; row <= kPcScreenRows; ++row) {
    for (int column = 1; column <= kPcScreenColumns; ++column) {
      if (column == kPcScreenColumns && row == kPcScreenRows) continue;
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

INSTANTIATE_TEST_SUITE_P(Table, Clears, ::testing::ValuesIn(kClearCases));

struct RegionCase {
  int fromColumn, fromRow, toColumn, toRow;
};

const RegionCase kRegionCases[] = {
    {5, 3, 10, 3},  {1, 7, 80, 7},  {70, 2, 5, 4},    {1, 1, 80, 24},
    {80, 9, 1, 10}, {3, 24, 2, 25}, {40, 12, 40, 12},
};

class Regions : public ScreenTest, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(Regions, BlankInReadingOrderAndKeepTheCursor) {
  const RegionCase& c = GetParam();
  FillScreen('x');
  PcConsoleGoto(33, 17);
  PcConsoleSetAttr(0x1E);
  ClearRegion(static_cast<uint8_t>(c.fromColumn), static_cast<uint8_t>(c.fromRow),
              static_cast<uint8_t>(c.toColumn), static_cast<uint8_t>(c.toRow));
  EXPECT_EQ(Cursor(), std::make_pair(33, 17));
  EXPECT_EQ(PcConsoleScrollCount(), 0);
  for (int row = 1; row <= kPcScreenRows; ++row) {
    for (int column = 1; column <= kPcScreenColumns; ++column) {
      if (column == kPcScreenColumns && row == kPcScreenRows) continue;
      bool blank = Between(column, row, c.fromColumn, c.fromRow, c.toColumn, c.toRow);
      ASSERT_EQ(Char(column, row), blank ? ' ' : 'x') << column << "," << row;
      ASSERT_EQ(Attr(column, row), blank ? 0x1E : 0x07) << column << "," << row;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Regions, ::testing::ValuesIn(kRegionCases));

}  // namespace

namespace {

struct BeepCase {
  std::string bytes;
  std::string speaker;
  std::string shown;
};

const std::string kTwoTones = "on 400;wait 150;on 300;wait 100;off;";

const BeepCase kBeepCases[] = {
    {"a\x07"
     "b",
     kTwoTones, "ab"},
    {"\x07\x07", kTwoTones + kTwoTones, ""},
    {"\x1b[\x07", kTwoTones, "["},  // BEL as an unknown command
    {"\x1b[5", "", ""},             // an unfinished sequence sounds nothing
};

class Beeps : public ScreenTest, public ::testing::WithParamInterface<BeepCase> {};

TEST_P(Beeps, TwoTones) {
  PcHostSpeakerLogClear();
  Feed(GetParam().bytes);
  EXPECT_EQ(PcHostSpeakerLog(), GetParam().speaker);
  EXPECT_EQ(Row(1), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, Beeps, ::testing::ValuesIn(kBeepCases));

}  // namespace

namespace {

TEST_F(ScreenTest, ReportArrowsAndSquareShowTheirGlyphs) {
  Feed("\x1e up \x1f down \xfe");
  EXPECT_EQ(PcHostScreenRowText(1).find("▲ up ▼ down ■ "), 0u);
}

}  // namespace
