// Pipe codes and @X codes turned into SGR texts or taken out.
#include <gtest/gtest.h>

#include <string>

#include "door/bbs_colour.h"
#include "door/colour_codes.h"
#include "screen_fixture.h"

namespace {

const std::string E = "\x1b";

struct CodeCase {
  bool ansi;
  std::string input;
  std::string output;
};

std::string ApplyPass(void (*pass)(ShortStringBase&), const std::string& input) {
  String255 text(input.data(), input.size());
  pass(text);
  return std::string(text.Data(), text.Length());
}

class ColourCodeTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    WriteBbsColour(Config::BbsColour1, ShortString<10>("<one>"));
    WriteBbsColour(Config::BbsColour2, ShortString<10>("<two>"));
    WriteBbsColour(Config::BbsColour3, ShortString<10>("<three>"));
    WriteBbsColour(Config::BbsColour4, ShortString<10>("<four>"));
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
};

class PipeCodes : public ColourCodeTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(PipeCodes, Replace) {
  DoorState.AnsiEnabled = GetParam().ansi;
  EXPECT_EQ(ApplyPass(ReplacePipeCodes, GetParam().input), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Table, PipeCodes, ::testing::ValuesIn(kPipeCases));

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
};

class AtCodes : public ColourCodeTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(AtCodes, Replace) {
  DoorState.AnsiEnabled = GetParam().ansi;
  EXPECT_EQ(ApplyPass(ReplaceAtCodes, GetParam().input), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Table, AtCodes, ::testing::ValuesIn(kAtCases));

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

}  // namespace
