#include "converter/totals_box.h"

#include "converter/box_frame.h"
#include "runtime/number_text.h"

namespace {

constexpr uint8_t kBytesWidth = 10;
constexpr uint8_t kCountWidth = 6;
constexpr uint8_t kAverageWidth = 7;

// The blanks that right-align `value` in `width`, each its own piece, then the figure
// joined to the text after it; the last piece of a line ends it.
void ShowFigure(const OutputSink& sink, int32_t value, uint8_t width, const ShortStringBase& after,
                bool endsLine) {
  PrintPadding(sink, DecimalLength(value), width);
  String255 piece;
  AppendDecimal(piece, value);
  piece.Append(after);
  if (endsLine) {
    sink.printLine(piece);
  } else {
    sink.print(piece);
  }
}

void ShowFigure(const OutputSink& sink, int32_t value, uint8_t width, const char* after,
                bool endsLine) {
  ShowFigure(sink, value, width, String255(after), endsLine);
}

}  // namespace

void ShowTotalsBox(const TransferTotals& totals, const char* protocolName, const OutputSink& sink) {
  sink.printLine(String255(kTopFrame));

  sink.print(String255("| Total bytes D/L: "));
  ShowFigure(sink, totals.UpBytes, kBytesWidth, " Total files D/L:", false);
  ShowFigure(sink, totals.UpFiles, kCountWidth, " Average cps D/L :", false);
  ShowFigure(sink, totals.UpAverageCps, kAverageWidth, " |", true);

  sink.print(String255("| Total bytes U/L: "));
  ShowFigure(sink, totals.DownBytes, kBytesWidth, " Total files U/L:", false);
  ShowFigure(sink, totals.DownFiles, kCountWidth, " Average cps U/L :", false);
  ShowFigure(sink, totals.DownAverageCps, kAverageWidth, " |", true);

  sink.print(String255("| Total of bytes : "));
  ShowFigure(sink, totals.TotalBytes, kBytesWidth, " Errors/no good :", false);
  String255 protocolEnd(" ");
  protocolEnd.Append(protocolName);
  protocolEnd.Append(" |");
  ShowFigure(sink, totals.ErrorCount, kCountWidth, protocolEnd, true);

  sink.printLine(String255(kBottomFrame));
}
