// The door's time and date texts in every style, for every month and at the hours where
// the 12-hour clock changes.
#include <gtest/gtest.h>

#include <string>

#include "door/clock_text.h"
#include "local_screen_fixture.h"
#include "pc/host/host_clock.h"

namespace acceptance {
namespace {

class ClockTexts : public ::testing::Test {
 protected:
  void TearDown() override { PcHostRunClock(); }
};

TEST_F(ClockTexts, EveryMonthAndDayNameInTheLongStyle) {
  const struct {
    int month, day;
    const char* text;
  } cases[] = {
      {1, 11, "Saturday January 11, 1997"},    {2, 12, "Wednesday February 12, 1997"},
      {3, 13, "Thursday March 13, 1997"},      {4, 14, "Monday April 14, 1997"},
      {5, 15, "Thursday May 15, 1997"},        {6, 16, "Monday June 16, 1997"},
      {7, 17, "Thursday July 17, 1997"},       {8, 18, "Monday August 18, 1997"},
      {9, 19, "Friday September 19, 1997"},    {10, 11, "Saturday October 11, 1997"},
      {11, 12, "Wednesday November 12, 1997"}, {12, 13, "Saturday December 13, 1997"},
  };
  for (const auto& c : cases) {
    PcHostSetClock(1997, c.month, c.day, 8, 0, 0);
    EXPECT_EQ(Text(DateText('L')), c.text);
  }
}

TEST_F(ClockTexts, ShortStylesAroundTheTurnOfTheCentury) {
  const struct {
    int year, month, day;
    char style;
    const char* text;
  } cases[] = {
      {2000, 1, 1, 'M', "Sat 2000-01-01"},   {2000, 1, 1, 'U', "01/01/00"},
      {2000, 1, 1, 'E', "00-01-01"},         {1999, 12, 31, 'x', "99-12-31"},
      {1999, 12, 31, 'M', "Fri 1999-12-31"}, {1997, 10, 11, 'm', "Sat 1997-10-11"},
      {1997, 10, 11, 'u', "10/11/97"},       {1997, 10, 11, ' ', "97-10-11"},
  };
  for (const auto& c : cases) {
    PcHostSetClock(c.year, c.month, c.day, 8, 0, 0);
    EXPECT_EQ(Text(DateText(c.style)), c.text) << c.style << " " << c.year;
  }
}

TEST_F(ClockTexts, TwelveHourClockAtEachChange) {
  const struct {
    int hour, minute, second;
    const char* text;
  } cases[] = {
      {0, 0, 1, "0:00:01 a.m."},     {1, 0, 0, "1:00:00 a.m."},   {10, 0, 0, "10:00:00 a.m."},
      {11, 59, 59, "11:59:59 a.m."}, {12, 0, 0, "12:00:00 p.m."}, {12, 59, 59, "12:59:59 p.m."},
      {13, 0, 0, " 1:00:00 p.m."},   {19, 7, 3, " 7:07:03 p.m."}, {21, 59, 59, " 9:59:59 p.m."},
      {22, 0, 0, "10:00:00 p.m."},
  };
  for (const auto& c : cases) {
    PcHostSetClock(1996, 3, 2, c.hour, c.minute, c.second);
    EXPECT_EQ(Text(TimeText('U')), c.text) << c.hour;
    EXPECT_EQ(Text(TimeText('u')), c.text) << c.hour;
  }
}

TEST_F(ClockTexts, TwentyFourHourClockForEveryOtherStyle) {
  const struct {
    int hour, minute, second;
    const char* text;
  } cases[] = {
      {0, 0, 0, "0:00:00"},
      {7, 8, 9, "7:08:09"},
      {12, 30, 0, "12:30:00"},
      {23, 59, 59, "23:59:59"},
  };
  for (const auto& c : cases) {
    PcHostSetClock(1996, 3, 2, c.hour, c.minute, c.second);
    for (char style : {'E', 'e', 'L', 'M', '1', ' '})
      EXPECT_EQ(Text(TimeText(style)), c.text) << c.hour << " " << style;
  }
}

}  // namespace
}  // namespace acceptance
