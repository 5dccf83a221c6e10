#include "converter/start_clock.h"

#include "runtime/clock.h"

StartClock ReadStartClock() {
  const RunTime time = GetTime();
  const RunDate date = GetDate();
  StartClock clock;
  clock.Hour = time.Hour;
  clock.Minute = time.Minute;
  clock.Second = time.Second;
  clock.Year = date.Year;
  clock.Month = date.Month;
  clock.Day = date.Day;
  clock.DayOfWeek = date.DayOfWeek;
  return clock;
}
