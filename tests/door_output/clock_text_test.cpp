// The clock texts in every style.
#include <gtest/gtest.h>

#include <string>

#include "door/clock_text.h"
#include "pc/host/host_clock.h"

namespace {

std::string Text(const ShortStringBase& text) {
  return std::string(text.Data(), text.Length());
}

class ClockText : public ::testing::Test {
 protected:
  void TearDown() override { PcHostRunClock(); }
};

struct TimeCase {
  int hour, minute, second;
  char style;
  const char* text;
};

const TimeCase kTimeCases[] = {
    {12, 0, 0, 'U', "12:00:00 p.m."},   {0, 0, 0, 'U', "0:00:00 a.m."},
    {13, 5, 9, 'U', " 1:05:09 p.m."},   {9, 5, 9, 'U', "9:05:09 a.m."},
    {0, 30, 0, 'u', "0:30:00 a.m."},    {11, 59, 59, 'U', "11:59:59 a.m."},
    {12, 30, 1, 'U', "12:30:01 p.m."},  {21, 0, 0, 'U', " 9:00:00 p.m."},
    {22, 10, 10, 'U', "10:10:10 p.m."}, {23, 59, 59, 'U', "11:59:59 p.m."},
    {9, 5, 9, 'E', "9:05:09"},          {13, 5, 9, 'E', "13:05:09"},
    {0, 0, 0, 'E', "0:00:00"},          {12, 0, 0, 'e', "12:00:00"},
    {23, 9, 0, 'x', "23:09:00"},
};

class Times : public ClockText, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(Times, Text) {
  const TimeCase& c = GetParam();
  PcHostSetClock(1996, 3, 2, c.hour, c.minute, c.second);
  EXPECT_EQ(Text(TimeText(c.style)), c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, Times, ::testing::ValuesIn(kTimeCases));

struct DateCase {
  int year, month, day;
  char style;
  const char* text;
};

// 3 March 1996 was a Sunday.
const DateCase kDateCases[] = {
    {1996, 3, 3, 'L', "Sunday March 3, 1996"},
    {1996, 3, 4, 'L', "Monday March 4, 1996"},
    {1996, 3, 5, 'L', "Tuesday March 5, 1996"},
    {1996, 3, 6, 'L', "Wednesday March 6, 1996"},
    {1996, 3, 7, 'L', "Thursday March 7, 1996"},
    {1996, 3, 8, 'L', "Friday March 8, 1996"},
    {1996, 3, 9, 'L', "Saturday March 9, 1996"},
    {1996, 3, 3, 'M', "Sun 1996-03-03"},
    {1996, 3, 4, 'M', "Mon 1996-03-04"},
    {1996, 3, 5, 'm', "Tue 1996-03-05"},
    {1996, 3, 6, 'M', "Wed 1996-03-06"},
    {1996, 3, 7, 'M', "Thu 1996-03-07"},
    {1996, 3, 8, 'M', "Fri 1996-03-08"},
    {1996, 3, 9, 'M', "Sat 1996-03-09"},
    {1996, 3, 3, 'U', "03/03/96"},
    {1996, 3, 3, 'E', "96-03-03"},
    {1999, 12, 31, 'l', "Friday December 31, 1999"},
    {1999, 12, 31, 'u', "12/31/99"},
    {2005, 1, 9, 'Q', "05-01-09"},
    {2000, 2, 29, 'L', "Tuesday February 29, 2000"},
};

class Dates : public ClockText, public ::testing::WithParamInterface<DateCase> {};

TEST_P(Dates, Text) {
  const DateCase& c = GetParam();
  PcHostSetClock(c.year, c.month, c.day, 10, 0, 0);
  EXPECT_EQ(Text(DateText(c.style)), c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, Dates, ::testing::ValuesIn(kDateCases));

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
