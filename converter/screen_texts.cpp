#include "converter/screen_texts.h"

#include "door/clock_text.h"
#include "door/door_state.h"
#include "door/header_box.h"
#include "door/upper_text.h"
#include "runtime/halt.h"
#include "runtime/number_text.h"

// ---- The banner.

namespace {

// The converter's version, in the banner's title and the help's header box.
constexpr char kVersion[] = "1.60";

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

// ---- The report line.

namespace {

// Each label is 20 characters; 0x1F and 0x1E are the down and up triangles of code page 437.
constexpr char kDownloadLabel[] = "      Download   \x1F  ";
constexpr char kUploadLabel[] = "      Upload     \x1E  ";
constexpr char kErrorLabel[] = "      ERROR!     -  ";
constexpr uint8_t kLabelLength = 20;
static_assert(sizeof kDownloadLabel - 1 == kLabelLength &&
                  sizeof kUploadLabel - 1 == kLabelLength && sizeof kErrorLabel - 1 == kLabelLength,
              "labels are 20 characters");

constexpr uint8_t kReportBytesWidth = 8;
constexpr uint8_t kReportCpsWidth = 6;
constexpr char kBytesTail[] = " bytes    -  ";
constexpr char kCpsTail[] = " cps    -    ";
// A line at its longest: the label; a blank, a 32-bit figure with its sign (or blanks
// before fewer digits) and the tail; a 16-bit figure in its width, the tail and the name.
constexpr uint8_t kReportLineCapacity = kLabelLength + 1 + 11 + sizeof kBytesTail - 1 +
                                        kReportCpsWidth + sizeof kCpsTail - 1 + kFileNameCapacity;
// The label, a blank for each missing digit of the two figures, the two figures.
constexpr uint8_t kMostPieces = 1 + (kReportBytesWidth - 1) + 1 + (kReportCpsWidth - 1) + 1;

const char* Label(EntryKind kind) {
  switch (kind) {
    case EntryKind::Up:
      return kDownloadLabel;
    case EntryKind::Down:
      return kUploadLabel;
    case EntryKind::Error:
      break;
  }
  return kErrorLabel;
}

}  // namespace

ShortString<kFileNameCapacity> DisplayName(const ShortStringBase& fileName) {
  ShortString<kFileNameCapacity> name;
  const uint8_t length =
      fileName.Length() < kFileNameCapacity ? fileName.Length() : kFileNameCapacity;
  for (uint8_t i = 0; i < length; ++i) name.Set(i, UpperChar(fileName.At(i)));
  name.SetLength(length);
  return name;
}

void ShowReportLine(const LogEntry& entry, const OutputSink& sink) {
  // The pieces one after another in one text, with where each ends: the label, a blank per
  // missing digit of each figure, and each figure joined to its text.
  ShortString<kReportLineCapacity> line(Label(entry.Kind), kLabelLength);
  uint8_t ends[kMostPieces];
  uint8_t count = 0;
  auto endPiece = [&] { ends[count++] = line.Length(); };
  auto pad = [&](uint8_t length, uint8_t width) {
    for (uint8_t n = length; n < width; ++n) {
      line.Append(' ');
      endPiece();
    }
  };
  endPiece();

  pad(DecimalLength(entry.Bytes), kReportBytesWidth);
  line.Append(' ');
  AppendDecimal(line, entry.Bytes);
  line.Append(kBytesTail, sizeof kBytesTail - 1);
  endPiece();

  pad(DecimalLength(entry.Cps), kReportCpsWidth);
  AppendDecimalUnsigned(line, entry.Cps);
  line.Append(kCpsTail, sizeof kCpsTail - 1);
  line.Append(DisplayName(entry.FileName));
  endPiece();
  sink.printPieces(line, ends, count, true);
}

// ---- The protocol name.

namespace {

constexpr bool NamesAreFull() {
  for (const ProtocolTableRow& row : ProtocolTable) {
    uint8_t length = 0;
    while (row.Name[length] != '\0') ++length;
    if (length != kProtocolNameLength) return false;
  }
  return sizeof kUnknownProtocol - 1 == kProtocolNameLength;
}
static_assert(NamesAreFull(), "every protocol name is 24 characters");

}  // namespace

const char* ProtocolName(const ShortStringBase& upCode) {
  for (const ProtocolTableRow& row : ProtocolTable) {
    if (upCode.Equals(row.UpCode)) return row.Name;
  }
  return kUnknownProtocol;
}

// ---- The totals box.

namespace {

constexpr uint8_t kTotalsBytesWidth = 10;
constexpr uint8_t kTotalsCountWidth = 6;
constexpr uint8_t kTotalsAverageWidth = 7;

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
  ShowFigure(sink, totals.UpBytes, kTotalsBytesWidth, " Total files D/L:", false);
  ShowFigure(sink, totals.UpFiles, kTotalsCountWidth, " Average cps D/L :", false);
  ShowFigure(sink, totals.UpAverageCps, kTotalsAverageWidth, " |", true);

  sink.print(String255("| Total bytes U/L: "));
  ShowFigure(sink, totals.DownBytes, kTotalsBytesWidth, " Total files U/L:", false);
  ShowFigure(sink, totals.DownFiles, kTotalsCountWidth, " Average cps U/L :", false);
  ShowFigure(sink, totals.DownAverageCps, kTotalsAverageWidth, " |", true);

  sink.print(String255("| Total of bytes : "));
  ShowFigure(sink, totals.TotalBytes, kTotalsBytesWidth, " Errors/no good :", false);
  String255 protocolEnd(" ");
  protocolEnd.Append(protocolName);
  protocolEnd.Append(" |");
  ShowFigure(sink, totals.ErrorCount, kTotalsCountWidth, protocolEnd, true);

  sink.printLine(String255(kBottomFrame));
}

// ---- The help screen.

namespace {

constexpr char kLongHelpSwitch[] = "-?";
constexpr char kShortHelpSwitch[] = "/?";
constexpr uint16_t kNeededArguments = 3;

// The header box's title: the name, the version, the date.
constexpr char kHeaderTitleStart[] = "VORTALIX v";
constexpr char kHeaderTitleDate[] = "      March 2, 1996";
constexpr char kHeaderCredit[] = "(c) 1996 the VORTALIX developers";
static_assert(sizeof kHeaderTitleStart - 1 + sizeof kVersion - 1 + sizeof kHeaderTitleDate - 1 ==
                  33,
              "the header title is 33 characters");
static_assert(sizeof kHeaderCredit - 1 == 32, "the header credit is 32 characters");

constexpr char kLightGrey[] = "|07";

constexpr const char* kLongHelp[] = {
    "  This program converts the DSZLOG so that PCE understands what happend during",
    "  a filetransfer! The first 3 parameters are needed. Parameter 4 and 5 are op-",
    "  tional. Parameter 1 is for your nodenumber. Parameter 2 and 3 have to be the",
    "  exact match of the upload- en downloadstring in your DSZx.LOG! Often small",
    "  letters stand for the uploadstring and CAPITAL letters stand for the down-",
    "  loadstring! Remember that if a user uploads, your BBS is DOWNLOADING!",
    "  Parameter 4 and 5 can be used to cut down unwanted cps's so that your bulls",
    "  stay normal. Example of a good syntax: VORTALIX 1 h H 6000 3000. This line",
    "  converts your DSZLOG for node 1 and HydraCom or HS/Link. It also cuts down",
    "  cps's higher than 6000 and brings them back to 3000! Use this COOL tool!",
    " ----------------------------------------------------------------------------- ",
};

constexpr char kSyntaxLine[] =
    "  Syntax: VORTALIX <node> <up> <down> [Max cps] [replacement unwanted cps's]";
constexpr char kHelpLine[] = "  Help  : VORTALIX -?";

}  // namespace

bool HelpWanted(uint16_t argumentCount, const ShortStringBase& firstArgument) {
  return argumentCount < kNeededArguments || firstArgument.Equals(kLongHelpSwitch) ||
         firstArgument.Equals(kShortHelpSwitch);
}

void ShowHelpScreen(const ShortStringBase& firstArgument, const OutputSink& sink) {
  DoorState.AnsiEnabled = true;
  ShortString<33> title(kHeaderTitleStart);
  title.Append(kVersion);
  title.Append(kHeaderTitleDate);
  ShowHeaderBox(title, ShortString<32>(kHeaderCredit));
  sink.print(ShortString<3>(kLightGrey));
  bool longForm = firstArgument.Equals(kLongHelpSwitch);
  if (longForm) {
    for (const char* line : kLongHelp) sink.printLine(String255(line));
  }
  sink.printLine(String255(kSyntaxLine));
  if (!longForm) sink.printLine(String255(kHelpLine));
}

// ---- The start failures.

namespace {

// "\xFE" is the small square of code page 437 that marks the messages.
constexpr char kMarker[] = "  \xFE";

String255 MarkedMessage(const char* text) {
  String255 message(kMarker);
  message.Append(text);
  return message;
}

// The text, then the name it is about and a closing "!".
String255 MarkedMessage(const char* text, const ShortStringBase& name) {
  String255 message = MarkedMessage(text);
  message.Append(name);
  message.Append('!');
  return message;
}

}  // namespace

String255 LogPathUnsetMessage() {
  return MarkedMessage(" DSZLOG is NOT set! Try something like 'SET DSZLOG=C:\\BBS\\DSZ0.LOG'!");
}

String255 LogNotOpenedMessage(const ShortStringBase& logPath) {
  return MarkedMessage(" File NOT found: ", logPath);
}

String255 RecordFileNotCreatedMessage(const ShortStringBase& node) {
  return MarkedMessage(" Cannot open or create file PCETRANS.", node);
}

void StopAtStart(const ShortStringBase& message, uint8_t exitLevel, const OutputSink& sink) {
  sink.printLine(message);
  sink.newLine();
  Halt(exitLevel);
}
