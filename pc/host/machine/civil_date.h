// Conversions between calendar dates and day numbers (days since 1970-01-01) in the
// proleptic Gregorian calendar, for any year.
#pragma once

#include <stdint.h>

struct CivilDate {
  int64_t year;
  int month;  // 1..12
  int day;    // 1..31
};

constexpr int64_t CivilDaysFromDate(int64_t year, int month, int day) {
  // Years are counted from March, so that a leap day falls at the year's end and January and
  // February belong to the year before.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 1970-01-01 is day 719468 counted from 0000-03-01: it gives era 4, yearOfEra 369, dayOfYear 306
  // and dayOfEra 135080, and 4 * 146097 + 135080 - 719468 is 0.
  return era * 146097 + dayOfEra - 719468;
}

constexpr CivilDate CivilDateFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // Leap days are taken out before the division by 365, or the era's last day would land in year
  // 400: 146096 - 100 + 4 - 1 = 145999, which gives 399.
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  return CivilDate{yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// 0 = Sunday .. 6 = Saturday; 1970-01-01 was a Thursday.
constexpr int CivilDayOfWeek(int64_t days) {
  const int64_t r = (days + 4) % 7;
  return static_cast<int>(r < 0 ? r + 7 : r);
}

static_assert(CivilDaysFromDate(1970, 1, 1) == 0);
static_assert(CivilDaysFromDate(2000, 3, 1) == 11017);
static_assert(CivilDayOfWeek(CivilDaysFromDate(1996, 3, 2)) == 6);
