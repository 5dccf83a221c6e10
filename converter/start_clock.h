// The time and date of the run's start, read once.
#pragma once

#include <stdint.h>

struct StartClock {
  uint16_t Hour = 0;
  uint16_t Minute = 0;
  uint16_t Second = 0;
  uint16_t Year = 0;
  uint16_t Month = 0;
  uint16_t Day = 0;
  uint16_t DayOfWeek = 0;  // 0 = Sunday
};

// Reads the time, then the date.
StartClock ReadStartClock();
