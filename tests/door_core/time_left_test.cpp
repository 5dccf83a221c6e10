// The caller's time left, from the start time and the clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "door/host_files.h"
#include "tests/support/case_name.h"

namespace {

using case_name::operator<<;

struct TimeLeftCase {
  int16_t atStart;
  uint16_t startHour, startMinute, hour, minute;
  int16_t expected;
};

std::string CaseTitle(const TimeLeftCase& c) {
  char name[48];
  std::snprintf(name, sizeof name, "%s%d_from_%02u%02u_at_%02u%02u", c.atStart < 0 ? "minus" : "",
                std::abs(c.atStart), c.startHour, c.startMinute, c.hour, c.minute);
  return name;
}

class TimeLeftTest : public ::testing::TestWithParam<TimeLeftCase> {};

TEST_P(TimeLeftTest, CountsTheMinutesSinceTheStart) {
  const TimeLeftCase& c = GetParam();
  EXPECT_EQ(TimeLeftAt(c.atStart, c.startHour, c.startMinute, c.hour, c.minute), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Clock, TimeLeftTest,
                         ::testing::Values(TimeLeftCase{60, 10, 0, 10, 0, 60},
                                           TimeLeftCase{60, 10, 59, 11, 1, 58},
                                           TimeLeftCase{60, 9, 30, 12, 15, -105},
                                           // Across midnight, from any hour.
                                           TimeLeftCase{60, 23, 50, 0, 10, 40},
                                           TimeLeftCase{60, 22, 50, 0, 10, -20},
                                           TimeLeftCase{600, 8, 0, 7, 59, -839},
                                           // The result wraps as a signed 16-bit number.
                                           TimeLeftCase{-32768, 10, 0, 10, 1, 32767},
                                           TimeLeftCase{32767, 10, 1, 10, 1, 32767}),
                         CaseTitled());

}  // namespace
