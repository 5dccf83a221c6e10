// The clock: date and time of day, the BIOS tick count, waits in virtual time.
#include <gtest/gtest.h>

#include "pc/cpu.h"
#include "pc/delay.h"
#include "pc/dos_clock.h"
#include "pc/host/machine/clock.h"
#include "pc/host/program_machine.h"

namespace {

class ClockTest : public ::testing::Test {
 protected:
  void TearDown() override { PcHostRunClock(); }
  static std::string Now() {
    PcDate date;
    PcTime time;
    PcGetDate(&date);
    PcGetTime(&time);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d %d", date.year, date.month,
                  date.day, time.hour, time.minute, time.second, time.hundredths, date.dayOfWeek);
    return text;
  }
};

struct DateCase {
  int year, month, day;
  const char* expected;
};

TEST_F(ClockTest, DatesCarryTheirDayOfWeek) {
  const DateCase cases[] = {
      {1980, 1, 1, "1980-01-01 12:00:00.00 2"},   {1996, 3, 2, "1996-03-02 12:00:00.00 6"},
      {2000, 2, 29, "2000-02-29 12:00:00.00 2"},  {2024, 12, 31, "2024-12-31 12:00:00.00 2"},
      {2107, 12, 31, "2107-12-31 12:00:00.00 6"},
  };
  for (const DateCase& c : cases) {
    PcHostSetClock(c.year, c.month, c.day, 12, 0, 0);
    EXPECT_EQ(Now(), c.expected);
  }
}

TEST_F(ClockTest, ASetClockStandsStillUntilItRuns) {
  PcHostSetClock(1996, 3, 2, 23, 59, 59);
  PcDelay(1500);
  EXPECT_EQ(Now(), "1996-03-02 23:59:59.00 6");
  PcHostRunClock();
  PcDelay(1500);  // virtual time in a test: no sleep, the clock moves
  EXPECT_EQ(Now(), "1996-03-03 00:00:00.50 0");
}

TEST_F(ClockTest, TicksFollowTheTimeOfDayAndWrapAtMidnight) {
  PcHostSetClock(1996, 3, 2, 0, 0, 0);
  EXPECT_EQ(PcBiosTicks(), 0u);
  PcHostSetClock(1996, 3, 2, 12, 0, 0);
  EXPECT_EQ(PcBiosTicks(), 0x1800B0u / 2);
  PcHostSetClock(1996, 3, 2, 1, 0, 0);
  EXPECT_EQ(PcBiosTicks(), 65543u);  // 18.2065 a second
  PcHostSetClock(1996, 3, 2, 23, 59, 59);
  const uint32_t before = PcBiosTicks();
  EXPECT_EQ(before, 0x1800B0u - 19);
  PcDelay(2000);
  EXPECT_LT(PcBiosTicks(), 20u);
}

TEST_F(ClockTest, ReleasingTheTimeSliceMovesToTheNextTick) {
  PcHostSetClock(1996, 3, 2, 8, 0, 0);
  const uint32_t start = PcBiosTicks();
  for (int i = 0; i < 10; ++i) PcReleaseTimeSlice();
  EXPECT_EQ(PcBiosTicks(), start + 10);
}

}  // namespace
