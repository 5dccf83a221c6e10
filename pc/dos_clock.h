// The system clock as DOS gives it.
#pragma once

#include <stdint.h>

struct PcDate {
  uint16_t year;      // four digits
  uint8_t month;      // 1..12
  uint8_t day;        // 1..31
  uint8_t dayOfWeek;  // 0 = Sunday .. 6 = Saturday
};

struct PcTime {
  uint8_t hour;  // 0..23
  uint8_t minute;
  uint8_t second;
  uint8_t hundredths;
};

void PcGetDate(PcDate* date);
void PcGetTime(PcTime* time);
