// Pipe codes and @X codes: every code with ANSI on and off, the board's colour texts, the
// 255-character cut while the text is rebuilt, and codes cut off at the end of a text.
#include <gtest/gtest.h>

#include <string>

#include "door/colour_codes.h"
#include "door/print.h"
#include "local_screen_fixture.h"

namespace acceptance {
namespace {

std::string Pipe(const std::string& input) {
  String255 text(input.data(), input.size());
  ReplacePipeCodes(text);
  return Text(text);
}

std::string AtX(const std::string& input) {
  String255 text(input.data(), input.size());
  ReplaceAtCodes(text);
  return Text(text);
}

const char* const kBoard[4] = {"<1st>", "<2nd>", "<3rd>", "<4th>"};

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

class ColourPasses : public LocalScreen {
 protected:
  void SetUp() override {
    LocalScreen::SetUp();
    SetBbsColours(kBoard[0], kBoard[1], kBoard[2], kBoard[3]);
  }
};

TEST_F(ColourPasses, EveryPipeNumberWithAndWithoutAnsi) {
  for (int n = 0; n <= 59; ++n) {
    std::string code =
        "|" + std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
    DoorState.AnsiEnabled = true;
    EXPECT_EQ(Pipe("a" + code + "b"), "a" + PipeReplacement(n) + "b") << code;
    DoorState.AnsiEnabled = false;
    EXPECT_EQ(Pipe("a" + code + "b"), "ab") << code;
  }
}

TEST_F(ColourPasses, BarsThatDoNotStartACodeStayText) {
  DoorState.AnsiEnabled = true;
  const std::string grey = kEsc + "[0;37m";
  const struct {
    std::string input, output;
  } cases[] = {
      {"|60|69|99", "|60|69|99"},         // first digit above 5
      {"|/5|:5|0/|0:", "|/5|:5|0/|0:"},   // the characters beside the digits
      {"|", "|"},                         // a bar at the end
      {"x|", "x|"},                       //
      {"x|5", "x|5"},                     // one character after the bar
      {"|||07", "||" + grey},             // only the last bar starts the code
      {"|1|07", "|1" + grey},             // scanning goes on after a bar that is text
      {"|0 7", "|0 7"},                   //
      {"|07|07", grey + grey},            // codes side by side
      {"@X1F|07@", "@X1F" + grey + "@"},  // the pipe pass leaves "@" alone
      {"\x1b[0m|07", "\x1b[0m" + grey},   // escape sequences are text to the pass
  };
  for (const auto& c : cases) EXPECT_EQ(Pipe(c.input), c.output) << c.input;
}

TEST_F(ColourPasses, EveryAtKeyWithAndWithoutAnsi) {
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

TEST_F(ColourPasses, AtSignsThatDoNotStartACodeStayText) {
  DoorState.AnsiEnabled = true;
  const std::string blue = kEsc + "[0;1;44m";
  const struct {
    std::string input, output;
  } cases[] = {
      {"@", "@"},
      {"@X", "@X"},
      {"@X1", "@X1"},                                    // two characters after the "@"
      {"a@X1F", "a" + blue},                             // a code that ends the text
      {"@XA1@X/1@X:1", "@XA1@X/1@X:1"},                  // second character not a digit
      {"@X1G@X1g@X1@@X1`@X1/", "@X1G@X1g@X1@@X1`@X1/"},  // third not a hex digit
      {"@Y1F@ X1F@@X1F", "@Y1F@ X1F@" + blue},
      {"@X@X1F", "@X" + blue},
      {"|07@X1F", "|07" + blue},  // the @X pass leaves bars alone
  };
  for (const auto& c : cases) EXPECT_EQ(AtX(c.input), c.output) << c.input;
}

// The board's texts are inserted as they stand, whatever they hold; a pass does not scan
// what it has inserted.
TEST_F(ColourPasses, BoardColourTextsAreInsertedAsTheyStand) {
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
TEST_F(ColourPasses, ABoardTextInsertedByAPipeCodeMeetsTheAtPass) {
  DoorState.AnsiEnabled = true;
  SetBbsColours("@X1E", "|12", "", "");
  Print(String255("|51A@X92B"));
  EXPECT_EQ(Row(1), "A|12B");
  EXPECT_EQ(Attr(1, 1), 0x1E);
  EXPECT_EQ(Attr(2, 1), 0x1E);
  EXPECT_EQ(Attr(5, 1), 0x1E);
}

TEST_F(ColourPasses, RebuildingCutsAt255Characters) {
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
TEST_F(ColourPasses, ASequenceCutAt255IsCompletedByTheNextText) {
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
TEST_F(ColourPasses, ACodeSplitOverTwoTextsIsText) {
  DoorState.AnsiEnabled = true;
  Print(String255("a|0"));
  Print(String255("7b@X1"));
  Print(String255("Fc@"));
  Print(String255("X07d"));
  EXPECT_EQ(Row(1), "a|07b@X1Fc@X07d");
  for (int column = 1; column <= 15; ++column) EXPECT_EQ(Attr(column, 1), 0x07) << column;
}

TEST_F(ColourPasses, CodesWithoutAnsiLeaveTheTextAndTheColourAlone) {
  Print(String255("|12Red|41 @X1EYellow@X95|51!"));
  EXPECT_EQ(Row(1), "Red Yellow!");
  for (int column = 1; column <= 11; ++column) EXPECT_EQ(Attr(column, 1), 0x07) << column;
}

// Each code in turn on the local screen, from light grey on black: its colour, and what
// it keeps of the colour before.
TEST_F(ColourPasses, CodesColourTheLocalScreen) {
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
}  // namespace acceptance
