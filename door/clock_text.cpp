#include "door/clock_text.h"

#include "door/upper_text.h"
#include "runtime/clock.h"
#include "runtime/number_text.h"

namespace {

constexpr const char* kDayNamesLong[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[13] = {"",        "January",  "February", "March",  "April",
                                         "May",     "June",     "July",     "August", "September",
                                         "October", "November", "December"};
constexpr uint8_t kNoon = 12;
constexpr uint8_t kShortDayLength = 3;
constexpr uint8_t kCenturyDigits = 2;

ShortString<5> Decimal(uint16_t number) {
  ShortString<5> text;
  AppendDecimalUnsigned(text, number);
  return text;
}

const char* MonthName(uint8_t month) {
  return month >= 1 && month <= 12 ? kMonthNames[month] : "";
}
const char* DayName(uint8_t day) {
  return day <= 6 ? kDayNamesLong[day] : "";
}

// The three numbers of a numeric date with `separator` between them.
void AppendDateParts(ShortStringBase& text, const ShortStringBase& first,
                     const ShortStringBase& second, const ShortStringBase& third, char separator) {
  text.Append(first);
  text.Append(separator);
  text.Append(second);
  text.Append(separator);
  text.Append(third);
}

}  // namespace

ShortString<5> PadTwo(uint16_t number) {
  ShortString<5> text;
  if (number < 10) text.Append('0');
  AppendDecimalUnsigned(text, number);
  return text;
}

ShortString<20> TimeText(char style) {
  const RunTime now = GetTime();
  ShortString<20> text;
  bool twelveHour = UpperChar(style) == 'U';
  bool afternoon = twelveHour && now.Hour > kNoon;
  if (afternoon) {
    ShortString<5> hour = Decimal(static_cast<uint16_t>(now.Hour - kNoon));
    if (hour.Length() == 1) text.Append(' ');
    text.Append(hour);
  } else {
    text.Append(Decimal(now.Hour));
  }
  text.Append(':');
  text.Append(PadTwo(now.Minute));
  text.Append(':');
  text.Append(PadTwo(now.Second));
  if (twelveHour) text.Append(afternoon || now.Hour == kNoon ? " p.m." : " a.m.");
  return text;
}

ShortString<40> DateText(char style) {
  const RunDate today = GetDate();
  ShortString<40> text;
  ShortString<5> year = Decimal(today.Year);
  switch (UpperChar(style)) {
    case 'L':
      text.Append(DayName(today.DayOfWeek));
      text.Append(' ');
      text.Append(MonthName(today.Month));
      text.Append(' ');
      text.Append(Decimal(today.Day));
      text.Append(", ");
      text.Append(year);
      break;
    case 'M':
      text.Append(ShortString<kShortDayLength>(DayName(today.DayOfWeek)));
      text.Append(' ');
      AppendDateParts(text, year, PadTwo(today.Month), PadTwo(today.Day), '-');
      break;
    case 'U':
      year.Delete(0, kCenturyDigits);
      AppendDateParts(text, PadTwo(today.Month), PadTwo(today.Day), year, '/');
      break;
    default:
      year.Delete(0, kCenturyDigits);
      AppendDateParts(text, year, PadTwo(today.Month), PadTwo(today.Day), '-');
      break;
  }
  return text;
}
