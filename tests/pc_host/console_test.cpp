// The console's screen: writing, wrapping, scrolling, clearing, the cursor and attributes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace std::string_literals;

#include "pc/console.h"
#include "pc/host/console/console_screen.h"
#include "pc/host/console/cp437_table.h"
#include "pc/host/program_machine.h"
#include "tests/support/case_name.h"
#include "tests/support/test_machine.h"

namespace {

using case_name::operator<<;

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PcHostConsoleReset();
    PcHostSpeakerLogClear();
  }
  static void Write(const std::string& text) {
    for (char ch : text) PcConsoleWrite(static_cast<uint8_t>(ch));
  }
  static std::string Row(uint8_t row) {
    std::string text = PcHostScreenRowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  static std::pair<int, int> Cursor() { return {PcConsoleColumn(), PcConsoleRow()}; }
  // Every cell's character and attribute.
  static std::string Cells() {
    std::string cells;
    for (uint8_t row = 1; row <= kPcScreenRows; ++row)
      for (uint8_t column = 1; column <= kPcScreenColumns; ++column) {
        cells += static_cast<char>(PcHostScreenChar(column, row));
        cells += static_cast<char>(PcHostScreenAttr(column, row));
      }
    return cells;
  }
};

TEST_F(ConsoleTest, StartsBlankInLightGreyWithTheCursorHome) {
  EXPECT_EQ(PcHostScreenRowText(1), std::string(80, ' '));
  EXPECT_EQ(PcHostScreenAttr(1, 1), 0x07);
  EXPECT_EQ(PcHostScreenAttr(80, 25), 0x07);
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  EXPECT_EQ(PcConsoleAttr(), 0x07);
  EXPECT_EQ(PcVideoMode(), 3);
  EXPECT_EQ(PcConsoleScrollCount(), 0);
}

struct ControlCase {
  const char* name;
  uint8_t startColumn, startRow;
  std::string text;
  int column, row;
};

class ConsoleControlTest : public ConsoleTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ConsoleControlTest, MovesTheCursor) {
  const ControlCase& c = GetParam();
  PcConsoleGoto(c.startColumn, c.startRow);
  Write(c.text);
  EXPECT_EQ(Cursor(), std::make_pair(c.column, c.row));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleControlTest,
                         ::testing::Values(ControlCase{"CrToColumnOne", 30, 5, "\r", 1, 5},
                                           ControlCase{"LfKeepsTheColumn", 30, 5, "\n", 30, 6},
                                           ControlCase{"BsMovesLeft", 30, 5, "\b", 29, 5},
                                           ControlCase{"BsStopsAtColumnOne", 1, 5, "\b\b", 1, 5},
                                           ControlCase{"BsDoesNotGoBackAcrossRows", 1, 6, "\b", 1,
                                                       6},
                                           ControlCase{"GlyphAdvances", 30, 5, "ab", 32, 5},
                                           ControlCase{"LastColumnWraps", 80, 5, "x", 1, 6},
                                           ControlCase{"LfOnTheLastRowStays", 7, 25, "\n", 7, 25},
                                           ControlCase{"WrapOnTheLastRowStays", 80, 25, "x", 1, 25},
                                           ControlCase{"BelDoesNotMove", 9, 9, "\a", 9, 9}),
                         CaseName());

TEST_F(ConsoleTest, WritesGlyphsInTheCurrentAttribute) {
  PcConsoleSetAttr(0x1E);
  Write("A\x1E\xFE\x00\x1b\t"s);
  EXPECT_EQ(PcHostScreenChar(1, 1), 'A');
  EXPECT_EQ(PcHostScreenChar(2, 1), 0x1E);
  EXPECT_EQ(PcHostScreenChar(6, 1), '\t');
  EXPECT_EQ(PcHostScreenAttr(1, 1), 0x1E);
  EXPECT_EQ(PcHostScreenAttr(7, 1), 0x07);
  EXPECT_EQ(Row(1), "A▲■ ←○");
}

TEST_F(ConsoleTest, ScrollingMovesRowsUpAndBlanksTheNewRowInTheAttribute) {
  Write("top\r\nsecond");
  PcConsoleGoto(1, 25);
  Write("bottom");
  PcConsoleSetAttr(0x4F);
  Write("\r\n");
  EXPECT_EQ(Row(1), "second");
  EXPECT_EQ(Row(24), "bottom");
  EXPECT_EQ(Row(25), "");
  EXPECT_EQ(PcHostScreenAttr(1, 25), 0x4F);
  EXPECT_EQ(PcHostScreenAttr(80, 25), 0x4F);
  EXPECT_EQ(PcHostScreenAttr(1, 24), 0x07);
  EXPECT_EQ(PcConsoleScrollCount(), 1);
}

TEST_F(ConsoleTest, WritingTheLastCellScrollsAtOnce) {
  PcConsoleGoto(1, 25);
  Write(std::string(80, 'z'));
  EXPECT_EQ(Row(24), std::string(80, 'z'));
  EXPECT_EQ(Cursor(), std::make_pair(1, 25));
  EXPECT_EQ(PcConsoleScrollCount(), 1);
}

TEST_F(ConsoleTest, ScrollCountWrapsAt16Bits) {
  PcConsoleGoto(1, 25);
  for (int i = 0; i < 65537; ++i) PcConsoleWrite('\n');
  EXPECT_EQ(PcConsoleScrollCount(), 1);
}

TEST_F(ConsoleTest, ClearFillsWithTheAttributeAndHomesTheCursor) {
  Write("text");
  PcConsoleGoto(10, 10);
  PcConsoleSetAttr(0x17);
  PcConsoleClear();
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(PcHostScreenAttr(1, 1), 0x17);
  EXPECT_EQ(PcHostScreenAttr(80, 25), 0x17);
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

TEST_F(ConsoleTest, ClearEolBlanksFromTheCursorAndKeepsIt) {
  Write("0123456789\r\nnext");
  PcConsoleGoto(4, 1);
  PcConsoleSetAttr(0x20);
  PcConsoleClearEol();
  EXPECT_EQ(Row(1), "012");
  EXPECT_EQ(Row(2), "next");
  EXPECT_EQ(PcHostScreenAttr(3, 1), 0x07);
  EXPECT_EQ(PcHostScreenAttr(4, 1), 0x20);
  EXPECT_EQ(PcHostScreenAttr(80, 1), 0x20);
  EXPECT_EQ(Cursor(), std::make_pair(4, 1));
}

TEST_F(ConsoleTest, GotoOutsideTheScreenLeavesTheCursor) {
  PcConsoleGoto(80, 25);
  EXPECT_EQ(Cursor(), std::make_pair(80, 25));
  const uint8_t outside[][2] = {{0, 5}, {81, 5}, {5, 0}, {5, 26}, {255, 255}};
  for (const auto& at : outside) {
    PcConsoleGoto(7, 8);
    PcConsoleGoto(at[0], at[1]);
    EXPECT_EQ(Cursor(), std::make_pair(7, 8)) << int(at[0]) << "," << int(at[1]);
  }
}

TEST_F(ConsoleTest, AttrAtCursorReadsTheCell) {
  PcConsoleSetAttr(0x9C);
  Write("x");
  PcConsoleSetAttr(0x07);
  PcConsoleGoto(1, 1);
  EXPECT_EQ(PcConsoleAttrAtCursor(), 0x9C);
  PcConsoleGoto(2, 1);
  EXPECT_EQ(PcConsoleAttrAtCursor(), 0x07);
}

TEST_F(ConsoleTest, SettingTheVideoModeClearsTheScreen) {
  PcConsoleSetAttr(0x1F);
  Write("text");
  PcSetVideoMode(3);
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(PcHostScreenAttr(1, 1), 0x07);
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  PcSetVideoMode(7);
  EXPECT_EQ(PcVideoMode(), 7);
}

TEST_F(ConsoleTest, DirectAndBiosWritesLookTheSame) {
  PcConsoleSetDirect(false);
  Write("bios");
  PcConsoleSetDirect(true);
  Write(" direct");
  EXPECT_EQ(Row(1), "bios direct");
}

TEST_F(ConsoleTest, BelSoundsTheSpeakerInsteadOfShowing) {
  Write("a\ab");
  EXPECT_EQ(Row(1), "ab");
  EXPECT_EQ(PcHostSpeakerLog(), "on 800;wait 100;off;");
}

TEST_F(ConsoleTest, ResetStartsAfresh) {
  PcConsoleSetAttr(0x70);
  Write("junk");
  PcConsoleGoto(1, 25);
  Write("\n");
  PcHostConsoleReset();
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(PcHostScreenAttr(1, 1), 0x07);
  EXPECT_EQ(PcConsoleAttr(), 0x07);
  EXPECT_EQ(PcConsoleScrollCount(), 0);
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

// A row goes out cell by cell as its glyphs, whatever mix of printable ASCII (taken eight
// cells at a time) and other bytes it holds: every byte at the edges of those groups, among
// ASCII neighbours that sit next to the range's ends.
// A text written at once leaves the screen, the cursor, the scroll count and the speaker
// as the same characters written one by one: runs cut by each control byte, by a row's
// end and by a scroll, from every column of a row.
TEST_F(ConsoleTest, TextAtOnceIsTheSameAsCharacterByCharacter) {
  struct State {
    std::string cells;
    std::pair<int, int> cursor;
    uint16_t scrolls;
    std::string speaker;
  };
  auto take = [] { return State{Cells(), Cursor(), PcConsoleScrollCount(), PcHostSpeakerLog()}; };
  std::string long_text;
  for (int i = 0; i < 30; ++i) long_text += "line " + std::to_string(i) + "\r\n";
  const std::string texts[] = {
      "plain",
      std::string(79, 'a') + "bc" + std::string(85, 'd'),
      "tab\tff\x0c vt\x0b nul"s + '\0' + "\x01\x1b\xdb\xff",  // shown as glyphs
      "CR\rBS\b\b\bx\nLF\r\nBEL\x07end",
      "\b\b" + std::string(80, 'w') + "\r" + std::string(160, 'z'),
      long_text,
  };
  for (const std::string& text : texts) {
    for (uint8_t start = 1; start <= kPcScreenColumns; start += 13) {
      SCOPED_TRACE(text.substr(0, 20) + " from column " + std::to_string(start));
      PcHostConsoleReset();
      PcHostSpeakerLogClear();
      PcConsoleGoto(start, 24);
      PcConsoleSetAttr(0x1E);
      Write(text);
      const State one = take();
      PcHostConsoleReset();
      PcHostSpeakerLogClear();
      PcConsoleGoto(start, 24);
      PcConsoleSetAttr(0x1E);
      PcConsoleWriteUntil(reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0);
      const State all = take();
      EXPECT_EQ(all.cells, one.cells);
      EXPECT_EQ(all.cursor, one.cursor);
      EXPECT_EQ(all.scrolls, one.scrolls);
      EXPECT_EQ(all.speaker, one.speaker);
    }
  }
}

// Writing until a stop writes what the text would write up to the first stop and says how
// much that is: stops at the start, inside a row's first sixteen, after a CR, after the
// row's end and after a scroll, from several columns.
TEST_F(ConsoleTest, WritingUntilAStopWritesTheTextBeforeIt) {
  auto state = [] {
    return Cells() + " " + std::to_string(PcConsoleColumn()) + "," +
           std::to_string(PcConsoleRow()) + " " + std::to_string(PcConsoleScrollCount());
  };
  constexpr uint32_t kStops = (1u << 0x1B) | (1u << 0x0A) | (1u << 0x0C) | (1u << 0x07);
  std::string lines;
  for (int i = 0; i < 26; ++i) lines += "row " + std::to_string(i) + "\r\n";
  const std::string texts[] = {
      "\x1b[0m",
      "short\x1b[1mmore",
      "sixteen bytes \x1e\x0c after",
      "a line\r\nand the next",
      "a line\r\x07",
      std::string(90, 'w') + "\x1b",
      lines + "\x0c",
      "no stop at all\r",
  };
  for (const std::string& text : texts) {
    for (uint8_t start : {1, 9, 60, 80}) {
      SCOPED_TRACE(text.substr(0, 20) + " from column " + std::to_string(start));
      const size_t stop = text.find_first_of("\x1b\n\x0c\x07");
      const size_t before = stop == std::string::npos ? text.size() : stop;
      PcHostConsoleReset();
      PcConsoleGoto(start, 24);
      PcConsoleWriteUntil(reinterpret_cast<const uint8_t*>(text.data()), before, 0);
      const std::string expected = state();
      PcHostConsoleReset();
      PcConsoleGoto(start, 24);
      EXPECT_EQ(
          PcConsoleWriteUntil(reinterpret_cast<const uint8_t*>(text.data()), text.size(), kStops),
          before);
      EXPECT_EQ(state(), expected);
    }
  }
}

// A row's plain line, made as text is written along it, is the line made from its cells
// after whatever comes next: more text, overwriting from a CR, a backspace or a move,
// clearing, scrolling, wrapping, a new screen. Each case starts from rows written by text.
struct PlainLineCase {
  const char* name;
  std::function<void()> change;
};

void WriteAll(const std::string& text) {
  PcConsoleWriteUntil(reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0);
}

class ConsolePlainLineTest : public ::testing::TestWithParam<PlainLineCase> {};

TEST_P(ConsolePlainLineTest, IsTheRowsLineAfterTheChange) {
  TestMachine machine;
  const ConsoleScreen& screen = machine->console.Screen();
  auto expectLinesOfCells = [&screen](const char* when) {
    for (uint8_t row = 0; row < kPcScreenRows; ++row) {
      char plain[kRowUtf8Capacity + 1];
      char made[kRowUtf8Capacity + 1];
      ASSERT_EQ(std::string(plain, screen.PlainLine(row, plain)),
                std::string(made, screen.LineUtf8(row, made)))
          << when << ", row " << row + 1;
    }
  };
  PcConsoleGoto(1, 23);
  WriteAll("      Download   \x1f   64397357 bytes    -    2052 cps    -    DOC0000.LZH\r\n");
  WriteAll("ab\xc4\xc4 cd   ");
  expectLinesOfCells("before");
  GetParam().change();
  expectLinesOfCells("after");
}

const PlainLineCase kPlainLineCases[] = {
    {"MoreTextAfterIt", [] { WriteAll("ef\x1egh ij"); }},
    {"OneCharacterAfterIt", [] { PcConsoleWrite('x'); }},
    {"CrThenShorterText", [] { WriteAll("\rX"); }},
    {"CrThenLongerText", [] { WriteAll("\r" + std::string(30, 'L')); }},
    {"BackspaceThenText", [] { WriteAll("\b\b\bZ"); }},
    {"MovedBackThenText",
     [] {
       PcConsoleGoto(2, 24);
       PcConsoleWrite('Q');
     }},
    {"MovedOnThenText",
     [] {
       PcConsoleGoto(40, 24);
       WriteAll("far");
     }},
    {"MovedToAnotherRowThenText",
     [] {
       PcConsoleGoto(5, 23);
       WriteAll("over");
     }},
    {"ClearedToTheEndInsideIt",
     [] {
       PcConsoleGoto(2, 24);
       PcConsoleClearEol();
     }},
    {"ClearedToTheEndAfterIt",
     [] {
       PcConsoleGoto(30, 24);
       PcConsoleClearEol();
       WriteAll("on");
     }},
    {"ScreenCleared",
     [] {
       PcConsoleClear();
       WriteAll("new");
     }},
    {"VideoModeSet",
     [] {
       PcSetVideoMode(3);
       WriteAll("mode");
     }},
    {"WrittenToTheRowsEnd", [] { WriteAll(std::string(100, 'r')); }},
    {"ScrolledUp", [] { WriteAll("\r\nnext\r\n\n\x1e\r\n"); }},
    // Rows written before come round again as new bottom rows, the last one left blank.
    {"ScrolledRoundTheScreen",
     [] {
       for (int i = 0; i < 30; ++i) WriteAll("line " + std::to_string(i) + "\r\n");
     }},
    {"AttributeChanged",
     [] {
       PcConsoleSetAttr(0x4F);
       WriteAll("red");
     }},
    {"BlanksAndNulsWritten", [] { WriteAll("x  "s + '\0' + "  "s + '\0'); }},
    {"StoppedAtAStop",
     [] {
       const std::string text = "up to\x1b[m";
       (void)PcConsoleWriteUntil(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                 1u << 0x1B);
     }},
    {"ConsoleReset",
     [] {
       PcHostConsoleReset();
       WriteAll("fresh");
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, ConsolePlainLineTest, ::testing::ValuesIn(kPlainLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleRowTextTest, EveryByteAtEveryGroupEdgeAsItsGlyph) {
  const uint8_t neighbours[] = {0x20, 0x7E, 'A'};
  ConsoleScreen screen;
  for (int ch = 0; ch < 256; ++ch) {
    for (uint8_t column : {0, 1, 7, 8, 15, 16, 71, 72, 78, 79}) {
      for (uint8_t neighbour : neighbours) {
        screen.Reset();
        uint8_t* cells = screen.CharsOf(0);
        std::string expected;
        for (uint8_t c = 0; c < kPcScreenColumns; ++c) {
          cells[c] = c == column ? static_cast<uint8_t>(ch) : neighbour;
          const Utf8Glyph& glyph = kCp437Utf8.glyphs[cells[c]];
          expected.append(glyph.bytes, glyph.length);
        }
        ASSERT_EQ(screen.RowText(0, false), expected) << ch << " at " << int(column);
        // With a visible last cell nothing is trimmed.
        if (neighbour != 0x20 && column != kPcScreenColumns - 1) {
          ASSERT_EQ(screen.RowText(0, true), expected) << ch << " at " << int(column);
        }
      }
    }
  }
}

// Trimmed rows end at the last cell that is neither blank nor 00h.
TEST(ConsoleRowTextTest, TrimmedRowsStopAtTheLastVisibleCell) {
  ConsoleScreen screen;
  screen.Reset();
  uint8_t* cells = screen.CharsOf(0);
  const char text[] =
      "0123456789\x1E"
      "ABCDEFGHIJ";
  std::memcpy(cells, text, sizeof text - 1);
  cells[30] = 0;
  EXPECT_EQ(screen.RowText(0, true), "0123456789▲ABCDEFGHIJ");
  cells[40] = 0xC4;
  EXPECT_EQ(screen.RowText(0, true), "0123456789▲ABCDEFGHIJ" + std::string(19, ' ') + "─");
}

// Eight cells are printable ASCII exactly when each of them is 20h..7Eh: every byte value
// in every position among printable neighbours, and the range's edges side by side (a
// carry from one byte into the next would show there).
TEST(AllPrintableAsciiTest, AnswersForEachOfTheEightBytes) {
  auto cellsOf = [](const uint8_t(&bytes)[8]) {
    uint64_t cells = 0;
    std::memcpy(&cells, bytes, sizeof cells);
    return cells;
  };
  auto printable = [](int ch) { return ch >= 0x20 && ch <= 0x7E; };
  for (int ch = 0; ch < 256; ++ch) {
    for (int position = 0; position < 8; ++position) {
      for (uint8_t neighbour : {0x20, 0x7E, 0x41}) {
        uint8_t bytes[8];
        std::memset(bytes, neighbour, sizeof bytes);
        bytes[position] = static_cast<uint8_t>(ch);
        ASSERT_EQ(AllPrintableAscii(cellsOf(bytes)), printable(ch)) << ch << " at " << position;
      }
    }
  }
  const uint8_t edges[] = {0x00, 0x1F, 0x20, 0x21, 0x7E, 0x7F, 0x80, 0xFF};
  for (uint8_t first : edges) {
    for (uint8_t second : edges) {
      for (int position = 0; position < 7; ++position) {
        uint8_t bytes[8] = {0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41};
        bytes[position] = first;
        bytes[position + 1] = second;
        ASSERT_EQ(AllPrintableAscii(cellsOf(bytes)), printable(first) && printable(second))
            << int(first) << " " << int(second) << " at " << position;
      }
    }
  }
}

}  // namespace
