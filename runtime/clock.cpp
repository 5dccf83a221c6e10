#include "runtime/clock.h"

#include "pc/dos_clock.h"

RunDate GetDate() {
  PcDate date;
  PcGetDate(&date);
  RunDate result;
  result.Year = date.year;
  result.Month = date.month;
  result.Day = date.day;
  result.DayOfWeek = date.dayOfWeek;
  return result;
}

RunTime GetTime() {
  PcTime time;
  PcGetTime(&time);
  RunTime result;
  result.Hour = time.hour;
  result.Minute = time.minute;
  result.Second = time.second;
  result.Hundredths = time.hundredths;
  return result;
}
