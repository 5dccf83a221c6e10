// Output through the print operations reaches the local screen through the interpreter,
// with the colour passes in their order; SetColour and the default colour texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/colour_codes.h"
#include "door/print.h"
#include "pc/host/program_machine.h"
#include "screen_fixture.h"

namespace {

using PrintTest = ScreenTest;

TEST_F(PrintTest, PipeCodeWithoutAnsiShowsTheWordAlone) {
  PrintLine(String255("|12Word"));
  EXPECT_EQ(Row(1), "Word");
  EXPECT_EQ(Attr(1, 1), 0x07);
  EXPECT_EQ(Cursor(), std::make_pair(1, 2));
}

TEST_F(PrintTest, PipeAndAtCodesWithAnsiColourTheScreen) {
  DoorState.AnsiEnabled = true;
  Print(String255("|12Red @X1EYellow on blue"));
  EXPECT_EQ(Row(1), "Red Yellow on blue");
  EXPECT_EQ(Attr(1, 1), 0x0C);
  EXPECT_EQ(Attr(4, 1), 0x0C);
  EXPECT_EQ(Attr(5, 1), 0x1E);
  EXPECT_EQ(Cursor(), std::make_pair(19, 1));
}

TEST_F(PrintTest, ThePipePassRunsBeforeTheAtPass) {
  // Only with the pipe code gone does "@X1F" become a code.
  Print(String255("@X|071Fabc"));
  EXPECT_EQ(Row(1), "abc");
  PcConsoleGoto(1, 2);
  // And the @X pass leaves a bar that the pipe pass can no longer see.
  Print(String255("|@X0712"));
  EXPECT_EQ(Row(2), "|12");
}

TEST_F(PrintTest, ASequenceSplitAcrossTwoPrintsIsCompleted) {
  Print(String255("\x1b[1;3"));
  Print(String255("4mblue"));
  EXPECT_EQ(Row(1), "blue");
  EXPECT_EQ(Attr(1, 1), 0x09);
}

TEST_F(PrintTest, SetColourWithAnsiSetsTheLocalColours) {
  DoorState.AnsiEnabled = true;
  SetColour(14, 1);
  Print(String255("x"));
  EXPECT_EQ(Attr(1, 1), 0x1E);
  SetColour(7, 0);
  Print(String255("y"));
  EXPECT_EQ(Attr(2, 1), 0x07);
  SetColour(140, 2);
  Print(String255("z"));
  EXPECT_EQ(Attr(3, 1), 0xAC);
}

TEST_F(PrintTest, SetColourWithoutAnsiDoesNothing) {
  SetColour(14, 1);
  Print(String255("x"));
  EXPECT_EQ(Attr(1, 1), 0x07);
  EXPECT_EQ(Cursor(), std::make_pair(2, 1));
}

TEST_F(PrintTest, DefaultColourTextsAreStoredAsTextFields) {
  const struct {
    TextField field;
    const char* text;
  } expected[] = {
      {Config::BbsColour1, "\x1b[0;37m"},   {Config::BbsColour2, "\x1b[0;1;34m"},
      {Config::BbsColour3, "\x1b[0;1;37m"}, {Config::BbsColour4, "\x1b[0;34m"},
      {Config::BbsColour5, "\x1b[0;1;33m"}, {Config::BbsColour6, "\x1b[0;1;36m"},
  };
  FillDefaultColours();
  for (const auto& entry : expected) {
    const uint8_t* bytes = DoorState.Config.bytes + entry.field.offset;
    std::string text(entry.text);
    EXPECT_EQ(bytes[0], text.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 1), text.size()), text);
    EXPECT_EQ(ReadBbsColour(entry.field).Length(), text.size());
  }
}

TEST_F(PrintTest, DefaultColoursThroughPipeCodes) {
  DoorState.AnsiEnabled = true;
  FillDefaultColours();
  Print(String255("|51a|52b|53c|54d"));
  EXPECT_EQ(Row(1), "abcd");
  EXPECT_EQ(Attr(1, 1), 0x07);
  EXPECT_EQ(Attr(2, 1), 0x09);
  EXPECT_EQ(Attr(3, 1), 0x0F);
  EXPECT_EQ(Attr(4, 1), 0x01);
}

// The line end goes into the same 255 characters as the text: cut to CR, or dropped.
TEST_F(PrintTest, ALineEndIsCutToFitBehindALongText) {
  const struct {
    size_t length;
    std::pair<int, int> cursor;
  } cases[] = {
      {253, {1, 5}},   // CR LF: next row
      {254, {1, 4}},   // CR only: back to the start of the row
      {255, {16, 4}},  // nothing: the cursor stays behind the text
  };
  for (const auto& c : cases) {
    PcHostConsoleReset();
    PrintLine(String255(std::string(c.length, 'x').c_str()));
    EXPECT_EQ(Cursor(), c.cursor) << c.length;
    EXPECT_EQ(Row(4), std::string(c.length - 240, 'x')) << c.length;
  }
}

// Bells sound unless in quiet mode, which takes them out of the text; either way they
// take no cell, with or without codes in the text.
TEST_F(PrintTest, QuietModeTakesTheBellsOut) {
  for (bool quiet : {false, true}) {
    for (const char* text : {"a\ab\a", "|07a\ab\a"}) {
      PcHostConsoleReset();
      PcHostSpeakerLogClear();
      DoorState.QuietMode = quiet;
      Print(String255(text));
      EXPECT_EQ(Row(1), "ab") << text;
      EXPECT_EQ(Cursor(), std::make_pair(3, 1)) << text;
      EXPECT_EQ(PcHostSpeakerLog().empty(), quiet) << text;
    }
  }
}

// Plain text between sequences, in one text and across texts, ends up as one stream.
TEST_F(PrintTest, PlainRunsAndSequencesInterleave) {
  Print(String255("ab\x1b[1;31mcd\x1b"));
  Print(String255("[0mef\x1b[2Cg\r\nh"));
  EXPECT_EQ(Row(1), "abcdef  g");
  EXPECT_EQ(Attr(2, 1), 0x07);
  EXPECT_EQ(Attr(3, 1), 0x0C);
  EXPECT_EQ(Attr(5, 1), 0x07);
  EXPECT_EQ(Row(2), "h");
  EXPECT_EQ(Cursor(), std::make_pair(2, 2));
}

// A code is found wherever it stands in the text, and left as text when its pass is off.
TEST_F(PrintTest, CodesAreFoundAtEveryPosition) {
  const std::string base = "abcdefghij";
  for (size_t at = 0; at <= base.size(); ++at) {
    for (const char* code : {"|07", "@X07"}) {
      for (bool on : {true, false}) {
        PcHostConsoleReset();
        DoorState.ExpandPipeCodes = on;
        DoorState.ExpandAtCodes = on;
        DoorState.ExpandMacros = on;
        const std::string text = base.substr(0, at) + code + base.substr(at);
        Print(String255(text.c_str()));
        EXPECT_EQ(Row(1), on ? base : text) << text;
      }
    }
    PcHostConsoleReset();
    PcHostSpeakerLogClear();
    DoorState.QuietMode = true;
    const std::string text = base.substr(0, at) + "\a" + base.substr(at);
    Print(String255(text.c_str()));
    EXPECT_EQ(Row(1), base);
    EXPECT_EQ(PcHostSpeakerLog(), "") << at;
    DoorState.QuietMode = false;
  }
  DoorState.ExpandPipeCodes = DoorState.ExpandAtCodes = DoorState.ExpandMacros = true;
}

// The pieces of a text printed in one call leave the screen, the cursor and the speaker as
// the same pieces printed one by one: plain pieces, a sequence split across two, a clear, a
// bell and codes in a later piece, 255 characters in all, a line end cut to the last piece.
TEST_F(PrintTest, PiecesAtOnceShowAsPiecesOneByOne) {
  struct State {
    std::string cells;
    std::pair<int, int> cursor;
    std::string speaker;
  };
  auto take = [] {
    State state{"", Cursor(), PcHostSpeakerLog()};
    for (int row = 1; row <= kRows; ++row)
      for (int column = 1; column <= kColumns; ++column) {
        state.cells += static_cast<char>(Char(column, row));
        state.cells += static_cast<char>(Attr(column, row));
      }
    return state;
  };
  auto fresh = [] {
    PcHostConsoleReset();
    PcHostSpeakerLogClear();
    LocalAnsiReset();
  };
  const std::vector<std::vector<std::string>> cases = {
      {"      Download   \x1F  ", " ", " ", " 5000 bytes    -  ", "1678 cps    -    A.ZIP"},
      {"ab\x1b[1;3", "4mcd", "\x1b[0m", "ef\r\ngh"},
      {"before ", "|12red ", "@cls@after", " more"},
      {"one ", "\a", "two\a", "@X1Ethree"},
      {std::string(200, 'x'), std::string(54, 'y'), "z"},
      {"a", std::string(254, 'r')},
      {std::string(2, 's'), std::string(253, 't')},
      {std::string(255, 'u')},
  };
  for (const bool quiet : {false, true}) {
    for (const auto& texts : cases) {
      for (const bool lineEnd : {false, true}) {
        SCOPED_TRACE(texts.front().substr(0, 20) + (lineEnd ? " line" : "") +
                     (quiet ? " quiet" : ""));
        DoorState.QuietMode = quiet;
        std::string all;
        std::vector<uint8_t> ends;
        fresh();
        for (size_t i = 0; i < texts.size(); ++i) {
          const String255 piece(texts[i].data(), texts[i].size());
          if (lineEnd && i + 1 == texts.size()) {
            PrintLine(piece);
          } else {
            Print(piece);
          }
          all += texts[i];
          ends.push_back(static_cast<uint8_t>(all.size()));
        }
        const State oneByOne = take();

        fresh();
        PrintPieces(String255(all.data(), all.size()), ends.data(),
                    static_cast<uint8_t>(ends.size()), lineEnd);
        const State atOnce = take();
        EXPECT_EQ(atOnce.cells, oneByOne.cells);
        EXPECT_EQ(atOnce.cursor, oneByOne.cursor);
        EXPECT_EQ(atOnce.speaker, oneByOne.speaker);
      }
    }
  }
  DoorState.QuietMode = false;
}

}  // namespace
