// Everything the converter shows: where its output goes, the two boxes' frames, the
// banner, the report line of each entry, the totals box with the protocol's name, the
// help screen and the three ways a run stops before the log is read.
#pragma once

#include <stdint.h>

#include "converter/transfer_record.h"
#include "door/print.h"
#include "runtime/clock.h"
#include "runtime/short_string.h"

// ---- The output: the door's print operations in a run, a recorder in tests. Each piece is
// printed on its own, so expansion and the carrier check happen per piece as the door does
// them; `printPieces` prints the pieces of one text so in one call.

struct OutputSink {
  void (*print)(const ShortStringBase& text);
  void (*printLine)(const ShortStringBase& text);
  void (*newLine)();
  void (*printPieces)(const ShortStringBase& text, const uint8_t* ends, uint8_t count,
                      bool lineEnd);
};

constexpr OutputSink kDoorOutput{&Print, &PrintLine, &PrintNewLine, &PrintPieces};

// One Print of a single blank per missing column, when `length` is below `width`.
inline void PrintPadding(const OutputSink& sink, uint8_t length, uint8_t width) {
  const ShortString<1> blank(" ");
  for (uint8_t n = length; n < width; ++n) sink.print(blank);
}

// ---- The top and bottom lines of the converter's two boxes: the banner and the totals box.

constexpr char kTopFrame[] =
    ".-----------------------------------------------------------------------------.";
constexpr char kBottomFrame[] =
    "`-----------------------------------------------------------------------------'";
static_assert(sizeof kTopFrame - 1 == 79 && sizeof kBottomFrame - 1 == 79, "frames are 79");

// ---- The four-line banner that every run past the help test shows.

// The title line shows the run's start date and time.
void ShowBanner(const RunDate& date, const RunTime& time, const OutputSink& sink);

// ---- The line shown for every recorded entry: direction label, byte figure, speed, name.

// The file name with a..z in capitals; the record keeps the name as read.
ShortString<kFileNameCapacity> DisplayName(const ShortStringBase& fileName);

void ShowReportLine(const LogEntry& entry, const OutputSink& sink);

// ---- The protocol name shown in the totals box, chosen by the up code.

constexpr uint8_t kProtocolNameLength = 24;

struct ProtocolTableRow {
  const char* UpCode;
  const char* Name;
};

constexpr ProtocolTableRow ProtocolTable[] = {
    {"a", "ASCII                   "}, {"b", "BI-MODEM                "},
    {"h", "HYDRACOM/HS-LINK        "}, {"k", "KERMIT                  "},
    {"s", "S-MODEM                 "}, {"S", "ZYRiON/OLD S&R PROTOCOL "},
    {"x", "X-MODEM                 "}, {"y", "Y-MODEM                 "},
    {"z", "GSZ/DSZ/SUPER ZMODEM/ETC"},
};
constexpr char kUnknownProtocol[] = "UNKNOWN PROTOCOL USED!  ";

// The 24-character name for argument 2, compared whole and with case.
const char* ProtocolName(const ShortStringBase& upCode);

// ---- The five-line box of totals shown at the end of a complete run.

void ShowTotalsBox(const TransferTotals& totals, const char* protocolName, const OutputSink& sink);

// ---- The help screen: the header box, the long description for "-?", the syntax line.

constexpr uint8_t kHelpExitLevel = 255;

// Help is wanted with fewer than three arguments, or "-?" or "/?" as the first.
bool HelpWanted(uint16_t argumentCount, const ShortStringBase& firstArgument);

// Turns ANSI on and shows the help; the long form only when the first argument is "-?".
void ShowHelpScreen(const ShortStringBase& firstArgument, const OutputSink& sink);

// ---- The three ways a run stops before the transfer log is read.

namespace StartFailureLevel {
constexpr uint8_t RecordFileNotCreated = 252;
constexpr uint8_t LogNotOpened = 253;
constexpr uint8_t LogPathUnset = 254;
}  // namespace StartFailureLevel

String255 LogPathUnsetMessage();
String255 LogNotOpenedMessage(const ShortStringBase& logPath);
String255 RecordFileNotCreatedMessage(const ShortStringBase& node);

// Prints the message and an empty line, then halts with `exitLevel`.
[[noreturn]] void StopAtStart(const ShortStringBase& message, uint8_t exitLevel,
                              const OutputSink& sink);
