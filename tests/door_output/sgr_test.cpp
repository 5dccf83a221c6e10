// SGR texts of PC colour numbers.
#include <gtest/gtest.h>

#include <string>

#include "door/colour_codes.h"
#include "screen_fixture.h"
#include "tests/support/case_name.h"

namespace {

using case_name::operator<<;

struct ForegroundCase {
  uint8_t colour;
  const char* text;
};

std::string CaseTitle(const ForegroundCase& c) {
  return "colour_" + std::to_string(c.colour);
}

const ForegroundCase kForegroundCases[] = {
    {0, "\x1b[0;30"},     {1, "\x1b[0;34"},   {2, "\x1b[0;32"},     {3, "\x1b[0;36"},
    {4, "\x1b[0;31"},     {5, "\x1b[0;35"},   {6, "\x1b[0;33"},     {7, "\x1b[0;37"},
    {8, "\x1b[0;1;30"},   {9, "\x1b[0;1;34"}, {14, "\x1b[0;1;33"},  {15, "\x1b[0;1;37"},
    {128, "\x1b[5;30"},   {135, "\x1b[5;37"}, {136, "\x1b[5;1;30"}, {140, "\x1b[5;1;31"},
    {143, "\x1b[5;1;37"},
};

class Foreground : public ::testing::TestWithParam<ForegroundCase> {};

TEST_P(Foreground, Text) {
  EXPECT_EQ(Text(ForegroundSgr(GetParam().colour)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, Foreground, ::testing::ValuesIn(kForegroundCases), CaseTitled());

TEST(Background, BothForms) {
  const char* semicolon[8] = {";40", ";44", ";42", ";46", ";41", ";45", ";43", ";47"};
  for (uint8_t colour = 0; colour < 8; ++colour) {
    EXPECT_EQ(Text(BackgroundSgr(colour, true)), semicolon[colour]);
    EXPECT_EQ(Text(BackgroundSgr(colour, false)), "\x1b[4" + std::string(semicolon[colour] + 2));
  }
}

// Every valid colour number, sent with "m" after it, gives that colour on the local screen
// whatever was in force before.
using SgrOnScreen = ScreenTest;

TEST_F(SgrOnScreen, ForegroundGivesItsColourNumber) {
  for (int colour = 0; colour < 144; ++colour) {
    if (colour > 15 && colour < 128) continue;
    // The blinking forms reset nothing, so they start from light grey on black.
    Feed(colour < 128 ? "\x1b[1;5;7m\x1b[44m" : "\x1b[0m");
    ShortString<12> text = ForegroundSgr(static_cast<uint8_t>(colour));
    text.Append('m');
    WriteLocal(text);
    EXPECT_EQ(PcConsoleAttr(), colour) << colour;
  }
}

TEST_F(SgrOnScreen, SetColourPairs) {
  for (uint8_t background = 0; background < 8; ++background) {
    Feed("\x1b[0m");
    ShortString<16> text = ForegroundSgr(14);
    text.Append(BackgroundSgr(background, true));
    text.Append('m');
    WriteLocal(text);
    EXPECT_EQ(PcConsoleAttr(), (background << 4) | 14);
  }
}

}  // namespace
