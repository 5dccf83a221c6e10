#include "converter/banner.h"

#include "converter/box_frame.h"
#include "door/clock_text.h"

namespace {

constexpr char kTitleStart[] = "| DSZLOG-CONVERTER FOR PCEXPRESS 1.19+     v";
constexpr char kCreditLine[] =
    "|                   Made in 1996 by the VORTALIX developers                   |";
static_assert(sizeof kTitleStart - 1 == 44, "the title starts with 44 characters");
static_assert(sizeof kCreditLine - 1 == 79, "the credit line is 79 characters");

constexpr const char* kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

void PrintPiece(const OutputSink& sink, const char* text) {
  sink.print(ShortString<2>(text));
}

}  // namespace

void ShowBanner(const RunDate& date, const RunTime& time, const OutputSink& sink) {
  sink.printLine(String255(kTopFrame));

  String255 title(kTitleStart);
  title.Append(kVersion);
  title.Append("     ");
  if (date.DayOfWeek < 7) title.Append(kDayNames[date.DayOfWeek]);
  title.Append(' ');
  sink.print(title);
  sink.print(PadTwo(date.Month));
  PrintPiece(sink, "/");
  sink.print(PadTwo(date.Day));
  PrintPiece(sink, "/");
  sink.print(PadTwo(date.Year));
  PrintPiece(sink, ", ");
  sink.print(PadTwo(time.Hour));
  PrintPiece(sink, ":");
  sink.print(PadTwo(time.Minute));
  PrintPiece(sink, ":");
  sink.print(PadTwo(time.Second));
  sink.printLine(ShortString<2>(" |"));

  sink.printLine(String255(kCreditLine));
  sink.printLine(String255(kBottomFrame));
}
