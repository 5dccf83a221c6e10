// The clock texts in every style: every month and weekday name, the turn of the century,
// and the hours where the 12-hour clock changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "door/clock_text.h"
#include "pc/host/machine/clock.h"
#include "pc/host/program_machine.h"
#include "screen_fixture.h"
#include "tests/support/case_name.h"

namespace {

using case_name::operator<<;

class ClockText : public ::testing::Test {
 protected:
  void TearDown() override { PcHostRunClock(); }
};

// Numbers of a time or date as a name, two digits at least each: "13_05_09".
std::string NumbersName(std::initializer_list<int> numbers) {
  std::string name;
  for (int number : numbers) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", number);
    name += (name.empty() ? "" : "_") + std::string(text);
  }
  return name;
}

struct TimeCase {
  int hour, minute, second;
  const char* styles;  // each of these gives the text
  const char* text;
};

std::string CaseTitle(const TimeCase& c) {
  return NumbersName({c.hour, c.minute, c.second}) + "_" + CaseText(c.styles);
}

const TimeCase kTimeCases[] = {
    {0, 0, 0, "U", "0:00:00 a.m."},
    {13, 5, 9, "U", " 1:05:09 p.m."},
    {9, 5, 9, "U", "9:05:09 a.m."},
    {0, 30, 0, "u", "0:30:00 a.m."},
    {12, 30, 1, "U", "12:30:01 p.m."},
    {21, 0, 0, "U", " 9:00:00 p.m."},
    {22, 10, 10, "U", "10:10:10 p.m."},
    {23, 59, 59, "U", "11:59:59 p.m."},
    {9, 5, 9, "E", "9:05:09"},
    {13, 5, 9, "E", "13:05:09"},
    {12, 0, 0, "e", "12:00:00"},
    {23, 9, 0, "x", "23:09:00"},
    // Each change of the 12-hour clock, in both of its styles.
    {0, 0, 1, "Uu", "0:00:01 a.m."},
    {1, 0, 0, "Uu", "1:00:00 a.m."},
    {10, 0, 0, "Uu", "10:00:00 a.m."},
    {11, 59, 59, "Uu", "11:59:59 a.m."},
    {12, 0, 0, "Uu", "12:00:00 p.m."},
    {12, 59, 59, "Uu", "12:59:59 p.m."},
    {13, 0, 0, "Uu", " 1:00:00 p.m."},
    {19, 7, 3, "Uu", " 7:07:03 p.m."},
    {21, 59, 59, "Uu", " 9:59:59 p.m."},
    {22, 0, 0, "Uu", "10:00:00 p.m."},
    // The 24-hour clock for every other style.
    {0, 0, 0, "EeLM1 ", "0:00:00"},
    {7, 8, 9, "EeLM1 ", "7:08:09"},
    {12, 30, 0, "EeLM1 ", "12:30:00"},
    {23, 59, 59, "EeLM1 ", "23:59:59"},
};

class Times : public ClockText, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(Times, Text) {
  const TimeCase& c = GetParam();
  PcHostSetClock(1996, 3, 2, c.hour, c.minute, c.second);
  for (const char* style = c.styles; *style != '\0'; ++style)
    EXPECT_EQ(Text(TimeText(*style)), c.text) << "style " << *style;
}

INSTANTIATE_TEST_SUITE_P(Table, Times, ::testing::ValuesIn(kTimeCases), CaseTitled());

struct DateCase {
  int year, month, day;
  const char* styles;  // each of these gives the text
  const char* text;
};

std::string CaseTitle(const DateCase& c) {
  return NumbersName({c.year, c.month, c.day}) + "_" + CaseText(c.styles);
}

// 3 March 1996 was a Sunday.
const DateCase kDateCases[] = {
    {1996, 3, 3, "L", "Sunday March 3, 1996"},
    {1996, 3, 4, "L", "Monday March 4, 1996"},
    {1996, 3, 5, "L", "Tuesday March 5, 1996"},
    {1996, 3, 6, "L", "Wednesday March 6, 1996"},
    {1996, 3, 7, "L", "Thursday March 7, 1996"},
    {1996, 3, 8, "L", "Friday March 8, 1996"},
    {1996, 3, 9, "L", "Saturday March 9, 1996"},
    {1996, 3, 3, "M", "Sun 1996-03-03"},
    {1996, 3, 4, "M", "Mon 1996-03-04"},
    {1996, 3, 5, "m", "Tue 1996-03-05"},
    {1996, 3, 6, "M", "Wed 1996-03-06"},
    {1996, 3, 7, "M", "Thu 1996-03-07"},
    {1996, 3, 8, "M", "Fri 1996-03-08"},
    {1996, 3, 9, "M", "Sat 1996-03-09"},
    {1996, 3, 3, "U", "03/03/96"},
    {1996, 3, 3, "E", "96-03-03"},
    {1999, 12, 31, "l", "Friday December 31, 1999"},
    {1999, 12, 31, "u", "12/31/99"},
    {2005, 1, 9, "Q", "05-01-09"},
    {2000, 2, 29, "L", "Tuesday February 29, 2000"},
    // Every month and weekday name in the long style.
    {1997, 1, 11, "L", "Saturday January 11, 1997"},
    {1997, 2, 12, "L", "Wednesday February 12, 1997"},
    {1997, 3, 13, "L", "Thursday March 13, 1997"},
    {1997, 4, 14, "L", "Monday April 14, 1997"},
    {1997, 5, 15, "L", "Thursday May 15, 1997"},
    {1997, 6, 16, "L", "Monday June 16, 1997"},
    {1997, 7, 17, "L", "Thursday July 17, 1997"},
    {1997, 8, 18, "L", "Monday August 18, 1997"},
    {1997, 9, 19, "L", "Friday September 19, 1997"},
    {1997, 10, 11, "L", "Saturday October 11, 1997"},
    {1997, 11, 12, "L", "Wednesday November 12, 1997"},
    {1997, 12, 13, "L", "Saturday December 13, 1997"},
    // The short styles around the turn of the century.
    {2000, 1, 1, "M", "Sat 2000-01-01"},
    {2000, 1, 1, "U", "01/01/00"},
    {2000, 1, 1, "E", "00-01-01"},
    {1999, 12, 31, "x", "99-12-31"},
    {1999, 12, 31, "M", "Fri 1999-12-31"},
    {1997, 10, 11, "m", "Sat 1997-10-11"},
    {1997, 10, 11, "u", "10/11/97"},
    {1997, 10, 11, " ", "97-10-11"},
};

class Dates : public ClockText, public ::testing::WithParamInterface<DateCase> {};

TEST_P(Dates, Text) {
  const DateCase& c = GetParam();
  PcHostSetClock(c.year, c.month, c.day, 10, 0, 0);
  for (const char* style = c.styles; *style != '\0'; ++style)
    EXPECT_EQ(Text(DateText(*style)), c.text) << "style " << *style;
}

INSTANTIATE_TEST_SUITE_P(Table, Dates, ::testing::ValuesIn(kDateCases), CaseTitled());

TEST(PadTwo, PutsAZeroBeforeOneDigit) {
  EXPECT_EQ(Text(PadTwo(0)), "00");
  EXPECT_EQ(Text(PadTwo(3)), "03");
  EXPECT_EQ(Text(PadTwo(9)), "09");
  EXPECT_EQ(Text(PadTwo(7)), "07");
  EXPECT_EQ(Text(PadTwo(10)), "10");
  EXPECT_EQ(Text(PadTwo(12)), "12");
  EXPECT_EQ(Text(PadTwo(45)), "45");
  EXPECT_EQ(Text(PadTwo(1996)), "1996");
  EXPECT_EQ(Text(PadTwo(65535)), "65535");
}

}  // namespace
