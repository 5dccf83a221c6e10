// The system date and time as the run time gives them.
#pragma once

#include <stdint.h>

struct RunDate {
  uint16_t Year = 0;      // four digits
  uint8_t Month = 0;      // 1..12
  uint8_t Day = 0;        // 1..31
  uint8_t DayOfWeek = 0;  // 0 = Sunday .. 6 = Saturday
};

struct RunTime {
  uint8_t Hour = 0;  // 0..23
  uint8_t Minute = 0;
  uint8_t Second = 0;
  uint8_t Hundredths = 0;
};

RunDate GetDate();
RunTime GetTime();
