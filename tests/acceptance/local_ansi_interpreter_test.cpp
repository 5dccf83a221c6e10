// The local ANSI interpreter on the simulated console: sequences that end as text, long
// and malformed parameters, moves at the edges, renditions, line feeds and clears at the
// bottom row, and the bells.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "local_screen_fixture.h"

namespace acceptance {
namespace {

std::string Named(const char* name) {
  std::string out;
  for (const char* p = name; *p; ++p) out += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return out;
}

struct MoveCase {
  const char* name;
  const char* bytes;  // fed with the cursor at column 10, row 20
  int column, row;
};

const MoveCase kMoveCases[] = {
    {"down without a number", "\x1b[B", 10, 21},
    {"down by zero", "\x1b[0B", 10, 21},
    {"right without a number", "\x1b[C", 11, 20},
    {"right by zero", "\x1b[0C", 11, 20},
    {"left without a number", "\x1b[D", 9, 20},
    {"up to exactly row 1", "\x1b[19A", 10, 1},
    {"up to row 0 is row 1", "\x1b[20A", 10, 1},
    {"left to column 0 is column 1", "\x1b[10D", 1, 20},
    {"down one row too far", "\x1b[6B", 10, 20},
    {"right one column too far", "\x1b[71C", 10, 20},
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

class LocalAnsiMoves : public LocalScreen, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(LocalAnsiMoves, CursorEndsThereAndNothingIsShown) {
  GoTo(10, 20);
  Show(GetParam().bytes);
  EXPECT_EQ(Cursor(), std::make_pair(GetParam().column, GetParam().row));
  for (int row = 1; row <= kRows; ++row) EXPECT_EQ(Row(row), "") << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(Table, LocalAnsiMoves, ::testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return Named(info.param.name); });

TEST_F(LocalScreen, MovesAtTheEdgesOfTheScreenStayThere) {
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
    GoTo(c.column, c.row);
    Show(c.bytes);
    EXPECT_EQ(Cursor(), std::make_pair(c.toColumn, c.toRow)) << c.bytes + 1;
  }
  EXPECT_EQ(PcConsoleScrollCount(), 0);
}

struct ShownCase {
  const char* name;
  std::string bytes;  // fed at 1,1 of a blank screen
  std::string row1;
  bool beeps;
};

const std::string kBeep = "on 400;wait 150;on 300;wait 100;off;";

const ShownCase kShownCases[] = {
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

class LocalAnsiShown : public LocalScreen, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(LocalAnsiShown, AsText) {
  Show(GetParam().bytes);
  EXPECT_EQ(Row(1), GetParam().row1);
  EXPECT_EQ(PcHostSpeakerLog(), GetParam().beeps ? kBeep : "");
  for (size_t column = 1; column <= GetParam().row1.size(); ++column)
    EXPECT_EQ(Attr(static_cast<int>(column), 1), 0x07) << column;
  EXPECT_EQ(LocalAnsiState.ParserState, AnsiParser::PlainText);
}

INSTANTIATE_TEST_SUITE_P(Table, LocalAnsiShown, ::testing::ValuesIn(kShownCases),
                         [](const auto& info) { return Named(info.param.name); });

TEST_F(LocalScreen, FormFeedAsTheTenthPendingCharacterClears) {
  Show("\x1b[0;44mabc\x1b[12345678\x0cZ");
  EXPECT_EQ(Row(1), "Z");
  EXPECT_EQ(Attr(1, 1), 0x17);
  EXPECT_EQ(Attr(80, 24), 0x17);
}

struct RenditionCase {
  std::string bytes;  // fed from light grey on black before an X
  uint8_t attr;
};

const RenditionCase kRenditionCases[] = {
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

class LocalAnsiRendition : public LocalScreen,
                           public ::testing::WithParamInterface<RenditionCase> {};

TEST_P(LocalAnsiRendition, GivesTheAttribute) {
  Show(GetParam().bytes + "X");
  EXPECT_EQ(Row(1), "X");
  EXPECT_EQ(Attr(1, 1), GetParam().attr);
}

INSTANTIATE_TEST_SUITE_P(Table, LocalAnsiRendition, ::testing::ValuesIn(kRenditionCases));

TEST_F(LocalScreen, EveryColourDigitMapsToItsPcColour) {
  const int pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int digit = 0; digit < 8; ++digit) {
    for (int back = 0; back < 8; ++back) {
      LocalAnsiReset();
      GoTo(1, 1);
      Show("\x1b[0;3" + std::to_string(digit) + ";4" + std::to_string(back) + "mX");
      EXPECT_EQ(Attr(1, 1), (pc[back] << 4) | pc[digit]) << digit << back;
    }
  }
}

// A line feed in plain text scrolls in a row blank on black in the current foreground;
// every other way of scrolling uses the whole attribute.
TEST_F(LocalScreen, OnlyAPlainLineFeedScrollsInABlackRow) {
  const struct {
    const char* name;
    const char* bytes;  // fed at column 5 of row 25
    int cursorColumn;
    uint8_t newRow;
  } cases[] = {
      {"line feed", "\n", 5, 0x0E},
      {"line feed after escape", "\x1b\n", 5, 0x9E},
      {"line feed as an unknown command", "\x1b[\n", 6, 0x9E},
      {"text past the last column", "\x1b[25;80HA", 1, 0x9E},
  };
  for (const auto& c : cases) {
    PcHostConsoleReset();
    LocalAnsiReset();
    Show("top\x1b[0;5;1;33;44m");
    GoTo(5, 25);
    Show(c.bytes);
    EXPECT_EQ(PcConsoleScrollCount(), 1) << c.name;
    EXPECT_EQ(Cursor(), std::make_pair(c.cursorColumn, 25)) << c.name;
    EXPECT_EQ(Row(1), "") << c.name;  // "top" scrolled off
    for (int column = 1; column <= kColumns; ++column) {
      ASSERT_EQ(Char(column, 25), ' ') << c.name << " " << column;
      ASSERT_EQ(Attr(column, 25), c.newRow) << c.name << " " << column;
    }
    EXPECT_EQ(PcConsoleAttr(), 0x9E) << c.name;
  }
}

TEST_F(LocalScreen, ALineFeedAboveTheBottomRowKeepsTheAttribute) {
  Show("\x1b[0;31;42mab\nc");
  EXPECT_EQ(PcConsoleScrollCount(), 0);
  EXPECT_EQ(Char(3, 2), 'c');
  EXPECT_EQ(Attr(3, 2), 0x24);
  EXPECT_EQ(Attr(1, 3), 0x07);
}

// Clears that end at the bottom right corner blank it without scrolling.
TEST_F(LocalScreen, ClearsAtTheBottomRightCornerDoNotScroll) {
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
    Show("\x1b[0;1;37;41m\x1b[2J\x1b[0;1;33;44m");
    GoTo(c.column, 25);
    Show(c.bytes);
    EXPECT_EQ(PcConsoleScrollCount(), 0) << c.bytes + 1;
    EXPECT_EQ(Cursor(), std::make_pair(c.column, 25)) << c.bytes + 1;
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        int at = row * 100 + column;
        bool cleared = at >= c.firstRow * 100 + c.firstColumn && at <= 2500 + c.lastColumn;
        ASSERT_EQ(Attr(column, row), cleared ? 0x1E : 0x4F)
            << c.bytes + 1 << " at " << column << "," << row;
      }
    }
  }
}

TEST_F(LocalScreen, ClearRegionOverTheWholeScreen) {
  Fill('x');
  PcConsoleSetAttr(0x2A);
  GoTo(40, 12);
  ClearRegion(1, 1, 80, 25);
  EXPECT_EQ(PcConsoleScrollCount(), 0);
  EXPECT_EQ(Cursor(), std::make_pair(40, 12));
  for (int row = 1; row <= kRows; ++row) {
    EXPECT_EQ(Row(row), "") << row;
    for (int column = 1; column <= kColumns; ++column)
      ASSERT_EQ(Attr(column, row), 0x2A) << column << "," << row;
  }
}

// Clears keep the rendition flags and the cursor; a clear of the whole screen homes it.
TEST_F(LocalScreen, ClearsLeaveTheRenditionAlone) {
  Show("\x1b[1;5;7;32;41m");
  uint8_t attr = PcConsoleAttr();
  for (const char* clear : {"\x1b[0J", "\x1b[1J", "\x1b[0K", "\x1b[1K", "\x1b[2K"}) {
    GoTo(7, 7);
    Show(clear);
    EXPECT_EQ(PcConsoleAttr(), attr) << clear + 1;
    EXPECT_EQ(Cursor(), std::make_pair(7, 7)) << clear + 1;
  }
  Show(
      "\x1b[2JA\x0c"
      "B");
  EXPECT_EQ(Row(1), "B");
  EXPECT_EQ(Attr(1, 1), attr);
  EXPECT_EQ(Attr(80, 25), attr);
}

TEST_F(LocalScreen, BellsSoundTwoTonesEachAndTakeNoCell) {
  Show(
      "\x07"
      "a\x07\x07"
      "b\x1b[\x07"
      "c");
  EXPECT_EQ(Row(1), "ab[c");
  EXPECT_EQ(PcHostSpeakerLog(), kBeep + kBeep + kBeep + kBeep);
}

// Output in pieces of any size gives the same screen as one piece: the interpreter's
// state carries over between texts.
TEST_F(LocalScreen, TheSameBytesInPiecesOfAnySizeGiveTheSameScreen) {
  const std::string bytes =
      "ab\x1b[1;31mcd\x1b[5;10Hef\x1b[sgh\x1b[2;2H\x1b[uij\x1b[7mkl\x1b[27;44mmn\x1b[;;H"
      "\x1b[1;2;3;4;5;6mop\x1bxqr\x1b[3Ast\x1b[99Cuv\x1b[2Dwx\x1b[0Kyz\x1b[1Kab\r\ncd"
      "\x1b[12345678901mef\x1b[0;33;46m\x1b[25;78Hwrap around\nlast\x1b[1J\x1b[m!";
  std::vector<std::pair<std::string, std::string>> screens;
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
    chars += std::to_string(PcConsoleColumn()) + "," + std::to_string(PcConsoleRow()) + "," +
             std::to_string(PcConsoleAttr()) + "," + std::to_string(PcConsoleScrollCount());
    screens.emplace_back(chars, attrs);
  }
  for (size_t i = 1; i < screens.size(); ++i) {
    EXPECT_EQ(screens[i].first, screens[0].first) << i;
    EXPECT_EQ(screens[i].second, screens[0].second) << i;
  }
}

}  // namespace
}  // namespace acceptance
