#include "converter/start_clock.h"

#include "pc/dos_clock.h"

StartClock ReadStartClock() {
  PcTime time;
  PcGetTime(&time);
  PcDate date;
  PcGetDate(&date);
  StartClock clock;
  clock.Hour = time.hour;
  clock.Minute = time.minute;
  clock.Second = time.second;
  clock.Year = date.year;
  clock.Month = date.month;
  clock.Day = date.day;
  clock.DayOfWeek = date.dayOfWeek;
  return clock;
}
