// Pipe codes and @X codes turned into SGR texts or taken out: every code with ANSI on and
// off, texts that only look like codes, the board's colour texts, the 255-character cut
// while the text is rebuilt, codes cut off at the end of a text, and the colours the codes
// give on the local screen through Print.
#include <gtest/gtest.h>

#include <string>

#include "door/colour_codes.h"
#include "door/print.h"
#include "screen_fixture.h"
#include "tests/support/case_name.h"

namespace {

using case_name::operator<<;

const std::string E = kEsc;

struct CodeCase {
  bool ansi;
  std::string input;
  std::string output;
};

// "plain_" for a case without ANSI, then the input.
std::string CaseTitle(const CodeCase& c) {
  return (c.ansi ? "" : "plain_") + CaseText(c.input);
}

std::string ApplyPass(void (*pass)(ShortStringBase&), const std::string& input) {
  String255 text(input.data(), input.size());
  pass(text);
  return Text(text);
}

std::string Pipe(const std::string& input) {
  return ApplyPass(ReplacePipeCodes, input);
}

std::string AtX(const std::string& input) {
  return ApplyPass(ReplaceAtCodes, input);
}

// The board's colour texts 1 to 4 as the fixture sets them.
const char* const kBoard[4] = {"<one>", "<two>", "<three>", "<four>"};

class ColourCodeTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetBbsColours(kBoard[0], kBoard[1], kBoard[2], kBoard[3]);
    WriteBbsColour(Config::BbsColour5, ShortString<10>("<five>"));
  }
};

const CodeCase kPipeCases[] = {
    {true, "|07Word", E + "[0;37mWord"},
    {false, "|07Word", "Word"},
    {true, "||07", "|" + E + "[0;37m"},
    {true, "|7", "|7"},
    {true, "a|7", "a|7"},
    {true, "|6x|9|A1|60|5a", "|6x|9|A1|60|5a"},
    {true, "|00|04|07", E + "[0;30m" + E + "[0;31m" + E + "[0;37m"},
    {true, "|08|12|15", E + "[0;1;30m" + E + "[0;1;31m" + E + "[0;1;37m"},
    {true, "|20|24|27", E + "[5;30m" + E + "[5;31m" + E + "[5;37m"},
    {true, "|28|35", E + "[5;1;30m" + E + "[5;1;37m"},
    {true, "|40|41|46|47", E + "[40m" + E + "[44m" + E + "[43m" + E + "[47m"},
    {true, "|51|52|53|54", "<one><two><three><four>"},
    {false, "|51|52|53|54", ""},
    {true, "a|16b|19c|36d|39e|48f|50g|55h|59i", "abcdefghi"},
    {false, "a|16b|50c", "abc"},
    {false, "|07 |41x|15", " x"},
    {true, "end|0", "end|0"},
    {true, "|0|07", "|0" + E + "[0;37m"},
    {true, "@X1F|07", "@X1F" + E + "[0;37m"},
    // Bars that do not start a code stay text.
    {true, "|60|69|99", "|60|69|99"},        // first digit above 5
    {true, "|/5|:5|0/|0:", "|/5|:5|0/|0:"},  // the characters beside the digits
    {true, "|", "|"},
    {true, "x|", "x|"},
    {true, "x|5", "x|5"},
    {true, "|||07", "||" + E + "[0;37m"},  // only the last bar starts the code
    {true, "|1|07", "|1" + E + "[0;37m"},  // scanning goes on after a bar that is text
    {true, "|0 7", "|0 7"},
    {true, "|07|07", E + "[0;37m" + E + "[0;37m"},
    {true, "@X1F|07@", "@X1F" + E + "[0;37m@"},      // the pipe pass leaves "@" alone
    {true, "\x1b[0m|07", "\x1b[0m" + E + "[0;37m"},  // escape sequences are text to it
};

class PipeCodes : public ColourCodeTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(PipeCodes, Replace) {
  DoorState.AnsiEnabled = GetParam().ansi;
  EXPECT_EQ(ApplyPass(ReplacePipeCodes, GetParam().input), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Table, PipeCodes, ::testing::ValuesIn(kPipeCases), CaseTitled());

const CodeCase kAtCases[] = {
    {true, "@X07", E + "[0m" + E + "[0;37m"},
    {true, "@X00", E + "[0m" + E + "[0;30m"},
    {true, "@X0F", E + "[0m" + E + "[1;37m"},
    {true, "@X10", E + "[0;30;44m"},
    {true, "@X1E", E + "[1;33;44m"},
    {true, "@X4A", E + "[1;32;41m"},
    {true, "@X7E", E + "[1;33;47m"},
    {true, "@X1F@X2F@X3F", E + "[0;1;44m" + E + "[0;1;42m" + E + "[0;1;46m"},
    {true, "@X4F@X5F@X6F@X7F", E + "[0;1;41m" + E + "[0;1;45m" + E + "[0;1;43m" + E + "[0;1;47m"},
    {true, "@X80", E + "[0;30m" + E + "[5m"},
    {true, "@X87", E + "[0;37m" + E + "[5m"},
    {true, "@X88", E + "[1;30m" + E + "[5m"},
    {true, "@X89", E + "[0;34m" + E + "[5m"},
    {true, "@X8F", E + "[0;37m" + E + "[5m"},
    {true, "@X90", E + "[00m"},
    {true, "@X91@X92@X93@X94", "<one><two><three><four>"},
    {true, "a@X95b@X9Fc", "abc"},
    {true, "@x1f!", "!"},
    {false, "@x1f!", "!"},
    {true, "@x1F", E + "[0;1;44m"},
    {true, "@X1f", ""},
    {true, "@@X07", "@" + E + "[0m" + E + "[0;37m"},
    {false, "@X07@X1F@X95@X91 text", " text"},
    {true, "@X0", "@X0"},
    {true, "@XA0@X0G@Y07@ X07", "@XA0@X0G@Y07@ X07"},
    {true, "mail@host", "mail@host"},
    {true, "@X07@", E + "[0m" + E + "[0;37m@"},
    {true, "|07@X", "|07@X"},
    // At signs that do not start a code stay text.
    {true, "@", "@"},
    {true, "@X", "@X"},
    {true, "@X1", "@X1"},                                    // two characters after the "@"
    {true, "a@X1F", "a" + E + "[0;1;44m"},                   // a code that ends the text
    {true, "@XA1@X/1@X:1", "@XA1@X/1@X:1"},                  // second character not a digit
    {true, "@X1G@X1g@X1@@X1`@X1/", "@X1G@X1g@X1@@X1`@X1/"},  // third not a hex digit
    {true, "@Y1F@ X1F@@X1F", "@Y1F@ X1F@" + E + "[0;1;44m"},
    {true, "@X@X1F", "@X" + E + "[0;1;44m"},
    {true, "|07@X1F", "|07" + E + "[0;1;44m"},  // the @X pass leaves bars alone
};

class AtCodes : public ColourCodeTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(AtCodes, Replace) {
  DoorState.AnsiEnabled = GetParam().ansi;
  EXPECT_EQ(ApplyPass(ReplaceAtCodes, GetParam().input), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Table, AtCodes, ::testing::ValuesIn(kAtCases), CaseTitled());

TEST_F(ColourCodeTest, ReplacementsPastTheCapacityAreCut) {
  DoorState.AnsiEnabled = true;
  std::string input = std::string(200, 'x');
  std::string expected = input;
  for (int i = 0; i < 10; ++i) {
    input += "|07";
    expected += E + "[0;37m";
  }
  input += "tail";
  EXPECT_EQ(ApplyPass(ReplacePipeCodes, input), expected.substr(0, 255));

  input = std::string(240, 'y') + "@X0F@X0F";
  expected = std::string(240, 'y') + E + "[0m" + E + "[1;37m" + E + "[0m" + E + "[1;37m";
  EXPECT_EQ(ApplyPass(ReplaceAtCodes, input), expected.substr(0, 255));
}

TEST_F(ColourCodeTest, ADamagedColourLengthReadsOnlyTheField) {
  DoorState.AnsiEnabled = true;
  DoorState.Config.bytes[Config::BbsColour1.offset] = 200;
  std::string field(
      reinterpret_cast<const char*>(DoorState.Config.bytes) + Config::BbsColour1.offset + 1, 10);
  EXPECT_EQ(ApplyPass(ReplacePipeCodes, "|51"), field);
}

TEST(AtCodeTable, HoldsExactlyTheListedKeys) {
  EXPECT_EQ(sizeof AtCodeTable.entries / sizeof AtCodeTable.entries[0], 149u);
  const char* hex = "0123456789ABCDEF";
  for (int h = 0; h <= 9; ++h) {
    for (int l = 0; l < 16; ++l) {
      bool listed = h <= 8 || l <= 4;
      EXPECT_EQ(FindAtCode(hex[h], hex[l]) != nullptr, listed) << hex[h] << hex[l];
      EXPECT_EQ(FindAtCode(hex[h], static_cast<char>(tolower(hex[l]))) != nullptr, listed && l < 10)
          << "small letter " << hex[h] << hex[l];
    }
  }
}

// Each fixed text, run through the local interpreter from its start state, gives the PC
// attribute that its key names: background digit and foreground digit, 8 for blinking.
TEST_F(ColourCodeTest, EveryFixedTextGivesTheAttributeOfItsKey) {
  for (const AtCodeEntry& entry : AtCodeTable.entries) {
    if (entry.bbsColour != 0 || entry.key[0] == '9') continue;
    int h = entry.key[0] - '0';
    int l = entry.key[1] <= '9' ? entry.key[1] - '0' : entry.key[1] - 'A' + 10;
    int expected = h < 8 ? (h << 4) | l : 0x80 | (l > 8 ? l - 8 : l);
    LocalAnsiReset();
    PcConsoleSetAttr(0x07);
    Feed(std::string(entry.text, entry.length));
    EXPECT_EQ(PcConsoleAttr(), expected) << entry.key[0] << entry.key[1];
  }
}

// The replacement of pipe number n with ANSI on.
std::string PipeReplacement(int n) {
  if (n <= 7) return kEsc + "[0;3" + AnsiDigit(n) + "m";
  if (n <= 15) return kEsc + "[0;1;3" + AnsiDigit(n - 8) + "m";
  if (n >= 20 && n <= 27) return kEsc + "[5;3" + AnsiDigit(n - 20) + "m";
  if (n >= 28 && n <= 35) return kEsc + "[5;1;3" + AnsiDigit(n - 28) + "m";
  if (n >= 40 && n <= 47) return kEsc + "[4" + AnsiDigit(n - 40) + "m";
  if (n >= 51 && n <= 54) return kBoard[n - 51];
  return "";
}

// The text of @X key h,l (l 0..15, capital letters) with ANSI on.
std::string AtReplacement(int h, int l) {
  auto bold = [](int colour) { return colour >= 8 ? "1" : "0"; };
  auto fore = [&](int colour) { return kEsc + "[" + bold(colour) + ";3" + AnsiDigit(colour % 8); };
  if (h == 0) return kEsc + "[0m" + fore(l) + "m";
  if (h <= 7 && l == 15) return kEsc + "[0;1;4" + AnsiDigit(h) + "m";
  if (h <= 7) return fore(l) + ";4" + AnsiDigit(h) + "m";
  if (h == 8) return fore(l > 8 ? l - 8 : l) + "m" + kEsc + "[5m";
  if (l == 0) return kEsc + "[00m";
  if (l <= 4) return kBoard[l - 1];
  return "";
}

TEST_F(ColourCodeTest, EveryPipeNumberWithAndWithoutAnsi) {
  for (int n = 0; n <= 59; ++n) {
    std::string code =
        "|" + std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
    DoorState.AnsiEnabled = true;
    EXPECT_EQ(Pipe("a" + code + "b"), "a" + PipeReplacement(n) + "b") << code;
    DoorState.AnsiEnabled = false;
    EXPECT_EQ(Pipe("a" + code + "b"), "ab") << code;
  }
}

TEST_F(ColourCodeTest, EveryAtKeyWithAndWithoutAnsi) {
  const char* hex = "0123456789ABCDEF";
  for (int h = 0; h <= 9; ++h) {
    for (int l = 0; l < 16; ++l) {
      for (char x : {'X', 'x'}) {
        std::string code = std::string("@") + x + hex[h] + hex[l];
        DoorState.AnsiEnabled = true;
        EXPECT_EQ(AtX("a" + code + "b"), "a" + AtReplacement(h, l) + "b") << code;
        DoorState.AnsiEnabled = false;
        EXPECT_EQ(AtX("a" + code + "b"), "ab") << code;
      }
      if (l < 10) continue;
      // A small letter is a well-formed code whose key has no entry.
      std::string small = std::string("@X") + hex[h] + static_cast<char>(hex[l] - 'A' + 'a');
      DoorState.AnsiEnabled = true;
      EXPECT_EQ(AtX("a" + small + "b"), "ab") << small;
    }
  }
}

// The board's texts are inserted as they stand, whatever they hold; a pass does not scan
// what it has inserted.
TEST_F(ColourCodeTest, BoardColourTextsAreInsertedAsTheyStand) {
  DoorState.AnsiEnabled = true;
  SetBbsColours("ABCDEFGHIJ", "", "|07", "@X1F");
  EXPECT_EQ(Pipe("[|51][|52][|53][|54]"), "[ABCDEFGHIJ][][|07][@X1F]");
  EXPECT_EQ(AtX("[@X91][@X92][@X93][@X94]"), "[ABCDEFGHIJ][][|07][@X1F]");
  SetBbsColours("@X91", "|52", "", "");
  EXPECT_EQ(AtX("@X91"), "@X91");
  EXPECT_EQ(Pipe("|52"), "|52");
}

// Through Print: the pipe pass runs first, so a board text with an @X code inserted by a
// pipe code is expanded by the @X pass; the reverse order never happens.
TEST_F(ColourCodeTest, ABoardTextInsertedByAPipeCodeMeetsTheAtPass) {
  DoorState.AnsiEnabled = true;
  SetBbsColours("@X1E", "|12", "", "");
  Print(String255("|51A@X92B"));
  EXPECT_EQ(Row(1), "A|12B");
  EXPECT_EQ(Attr(1, 1), 0x1E);
  EXPECT_EQ(Attr(2, 1), 0x1E);
  EXPECT_EQ(Attr(5, 1), 0x1E);
}

TEST_F(ColourCodeTest, RebuildingCutsAt255Characters) {
  DoorState.AnsiEnabled = true;
  const std::string x250(250, 'x');
  // A replacement that crosses the limit is cut, and nothing follows it.
  EXPECT_EQ(Pipe(x250 + "|07ab"), x250 + kEsc + "[0;3");
  EXPECT_EQ(Pipe(std::string(248, 'x') + "|07"), std::string(248, 'x') + kEsc + "[0;37m");
  EXPECT_EQ(AtX(std::string(249, 'y') + "@X1E"), std::string(249, 'y') + kEsc + "[1;33");
  // Text moved after the limit is reached is lost as well, codes or not.
  std::string input = std::string(230, 'z');
  for (int i = 0; i < 8; ++i) input += "|15";  // 8 x 9 characters
  std::string expected = std::string(230, 'z');
  for (int i = 0; i < 8; ++i) expected += kEsc + "[0;1;37m";
  EXPECT_EQ(Pipe(input), expected.substr(0, 255));
  // Without ANSI the text only shrinks.
  DoorState.AnsiEnabled = false;
  std::string full;
  for (int i = 0; i < 85; ++i) full += "|07";
  EXPECT_EQ(Pipe(full), "");
  full.clear();
  for (int i = 0; i < 63; ++i) full += "@X1F";
  EXPECT_EQ(AtX(full + "end"), "end");
}

// A sequence that the cut leaves unfinished at the end of one text is still pending in
// the local interpreter: the next text completes it.
TEST_F(ColourCodeTest, ASequenceCutAt255IsCompletedByTheNextText) {
  DoorState.AnsiEnabled = true;
  Print(String255((std::string(250, 'x') + "|07").c_str()));
  EXPECT_EQ(Cursor(), std::make_pair(11, 4));
  Print(String255("1mR"));
  EXPECT_EQ(Char(11, 4), 'R');
  EXPECT_EQ(Attr(11, 4), 0x04);

  PcHostConsoleReset();
  PrintLine(String255((std::string(249, 'y') + "@X1E").c_str()));
  PrintLine(String255("mY"));  // no room was left for the line end
  EXPECT_EQ(Char(10, 4), 'Y');
  EXPECT_EQ(Attr(10, 4), 0x0E);
  EXPECT_EQ(Cursor(), std::make_pair(1, 5));
}

// Codes are found within one text: one cut in two by two prints stays text.
TEST_F(ColourCodeTest, ACodeSplitOverTwoTextsIsText) {
  DoorState.AnsiEnabled = true;
  Print(String255("a|0"));
  Print(String255("7b@X1"));
  Print(String255("Fc@"));
  Print(String255("X07d"));
  EXPECT_EQ(Row(1), "a|07b@X1Fc@X07d");
  for (int column = 1; column <= 15; ++column) EXPECT_EQ(Attr(column, 1), 0x07) << column;
}

TEST_F(ColourCodeTest, CodesWithoutAnsiLeaveTheTextAndTheColourAlone) {
  Print(String255("|12Red|41 @X1EYellow@X95|51!"));
  EXPECT_EQ(Row(1), "Red Yellow!");
  for (int column = 1; column <= 11; ++column) EXPECT_EQ(Attr(column, 1), 0x07) << column;
}

// Each code in turn on the local screen, from light grey on black: its colour, and what
// it keeps of the colour before.
TEST_F(ColourCodeTest, CodesColourTheLocalScreen) {
  DoorState.AnsiEnabled = true;
  const struct {
    const char* text;
    uint8_t attr;
  } cases[] = {
      {"|04", 0x04},      {"|12", 0x0C},     {"|21", 0x81},  {"|34", 0x8E},
      {"|41", 0x17},      {"|46|12", 0x0C},  // "0;" resets the background
      {"|46|22", 0xE2},                      // "5;" keeps it
      {"|14|22", 0x8A},                      // and keeps bold
      {"@X4E", 0x4E},     {"@X3F", 0x3F},    {"@X8C", 0x84}, {"@X84", 0x84},
      {"@X88", 0x88},     {"|14@X90", 0x07},  // ESC [00m: the first parameter 00 is 0
      {"@X1E@X05", 0x05},                     // ESC [0m first
  };
  for (const auto& c : cases) {
    PcHostConsoleReset();
    LocalAnsiReset();
    Print(String255((std::string(c.text) + "#").c_str()));
    EXPECT_EQ(Row(1), "#") << c.text;
    EXPECT_EQ(Attr(1, 1), c.attr) << c.text;
  }
}

}  // namespace
