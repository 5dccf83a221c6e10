// The tick timer on the BIOS count: expiry after the count passes it, across midnight, and
// the ticks that bytes need at a line rate.
#include "comm/tick_timer.h"

#include <gtest/gtest.h>

#include "pc/cpu.h"
#include "pc/host/machine/clock.h"
#include "pc/host/program_machine.h"

namespace {

class TickTimerTest : public ::testing::Test {
 protected:
  void TearDown() override { PcHostRunClock(); }
  // Moves the machine clock until the BIOS count has moved `ticks` times.
  static void WaitTicks(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      const uint32_t start = PcBiosTicks();
      while (PcBiosTicks() == start) PcReleaseTimeSlice();
    }
  }
};

TEST_F(TickTimerTest, TenTicksExpireFromTheEleventhTickOn) {
  const int startTimes[][3] = {{8, 0, 0}, {23, 59, 59}};  // the second one crosses midnight
  for (const auto& t : startTimes) {
    PcHostSetClock(1996, 3, 2, t[0], t[1], t[2]);
    PcHostRunClock();
    TickTimer timer;
    TimerStart(timer, 10);
    WaitTicks(10);
    EXPECT_FALSE(TimerExpired(timer)) << t[0];
    WaitTicks(1);
    EXPECT_TRUE(TimerExpired(timer)) << t[0];
  }
}

TEST_F(TickTimerTest, ALongerRequestIsCutToADay) {
  PcHostSetClock(1996, 3, 2, 8, 0, 0);
  TickTimer timer;
  TimerStart(timer, 0x7FFFFFFF);
  EXPECT_EQ(timer.Expiry - timer.Start, 0x1800B0);
  EXPECT_FALSE(TimerExpired(timer));
}

TEST(TicksForBits, RoundUpAtTheLineRate) {
  struct Case {
    uint32_t bits;
    int32_t baud;
    int32_t ticks;
  } cases[] = {
      {0, 2400, 0},          {1, 2400, 1},
      {2400, 2400, 19},  // 18.21 a second
      {12000, 2400, 92},     {10, 115200, 1},
      {1200 * 10, 2400, 92}, {0xFFFFFFFF, 2400, 0x1800B0},  // more than a day
      {100, 0, 0x1800B0},                                   // no line rate: as long as a day
  };
  for (const Case& c : cases) EXPECT_EQ(TicksForBits(c.bits, c.baud), c.ticks) << c.bits;
}

}  // namespace
