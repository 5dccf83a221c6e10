// The run: where the arguments stand, the two files, the line loop, and the entry with
// start-up, help, banner and the end.
#include "converter/log_parser.h"
#include "converter/screen_texts.h"
#include "converter/transfer_record.h"
#include "door/door_init.h"
#include "door/door_state.h"
#include "door/host_files.h"
#include "pc/program.h"
#include "runtime/clock.h"
#include "runtime/command_line.h"
#include "runtime/environment.h"
#include "runtime/halt.h"
#include "runtime/record_file.h"
#include "runtime/text_file.h"

namespace {

// Where the converter's arguments stand (ParamStr index): node, up code, down code, and the
// two speeds.
namespace ArgPosition {
constexpr uint16_t Node = 1;
constexpr uint16_t UpCode = 2;
constexpr uint16_t DownCode = 3;
constexpr uint16_t MaxCps = 4;
constexpr uint16_t ReplacementCps = 5;
}  // namespace ArgPosition

// The transfer record file PCETRANS.<node> in the BBS directory named by PCEXPRESS: the
// directory, "PCETRANS." and the node argument unchanged.
String255 MakeRecordFilePath(const ShortStringBase& bbsDirectory, const ShortStringBase& node) {
  String255 path(bbsDirectory);
  path.Append("PCETRANS.");
  path.Append(node);
  return path;
}

// The transfer log: DSZLOG unchanged; "" when unset.
String255 ReadLogPath() {
  return GetEnv("DSZLOG");
}

// Every log line parsed, its speed replaced, its report line shown, its totals counted and
// its record appended, to the end of the log. Read and write failures end the program with
// a run-time error; a write that fails leaves no part of its record in the file.
void ConvertLog(TextFile& log, RecordFile& records, const LineLoopSettings& settings,
                TransferTotals& totals, const OutputSink& sink) {
  String255 line;
  LogLineTrace trace;
  while (!log.AtEnd()) {
    log.ReadLine(line);
    LogEntry entry;
    if (!TakeLogLine(line, settings, entry, trace)) continue;
    ShowReportLine(entry, sink);
    CountEntry(totals, entry);
    TransferRecord record = BuildTransferRecord(entry);
    records.Write(record.bytes);
  }
}

// The converter's own arguments stand in 1 to 9; door switches from 10 on.
constexpr uint8_t kFirstDoorSwitch = 10;
constexpr uint8_t kCompleteRunLevel = 0;

// Both files live from start to exit.
TextFile transferLog;
RecordFile transferRecords;

void OpenTransferLog(const ShortStringBase& logPath, const OutputSink& sink) {
  if (logPath.Empty()) {
    StopAtStart(LogPathUnsetMessage(), StartFailureLevel::LogPathUnset, sink);
  }
  transferLog.Assign(logPath);
  if (transferLog.TryOpenRead() != 0) {
    StopAtStart(LogNotOpenedMessage(logPath), StartFailureLevel::LogNotOpened, sink);
  }
}

void CreateRecordFile(const ShortStringBase& recordPath, const ShortStringBase& node,
                      const OutputSink& sink) {
  transferRecords.Assign(recordPath);
  if (transferRecords.TryCreate(kTransferRecordSize) != 0) {
    StopAtStart(RecordFileNotCreatedMessage(node), StartFailureLevel::RecordFileNotCreated, sink);
  }
}

// Closes both files (failures are run-time errors), then deletes the log; a log that
// cannot be deleted is left without a word.
void FinishFiles(const ShortStringBase& logPath) {
  transferRecords.Close();
  transferLog.Close();
  TryDeleteFile(logPath);
}

}  // namespace

void ProgramMain() {
  InstallFaultHandler();
  StartDoorModules();

  DoorState.FirstSwitchArg = kFirstDoorSwitch;
  DoorInit();
  const OutputSink& sink = kDoorOutput;

  // The start time, then the start date, each read once.
  const RunTime startTime = GetTime();
  const RunDate startDate = GetDate();
  TransferTotals totals;

  String255 node = ParamStr(ArgPosition::Node);
  if (HelpWanted(ParamCount(), node)) {
    ShowHelpScreen(node, sink);
    Halt(kHelpExitLevel);
  }

  String255 recordPath = MakeRecordFilePath(BbsDirFromEnvironment(), node);
  String255 logPath = ReadLogPath();
  ShowBanner(startDate, startTime, sink);
  OpenTransferLog(logPath, sink);
  CreateRecordFile(recordPath, node, sink);

  String255 upCode = ParamStr(ArgPosition::UpCode);
  String255 downCode = ParamStr(ArgPosition::DownCode);
  LineLoopSettings settings{
      upCode, downCode,
      ReadSpeedSettings(ParamStr(ArgPosition::MaxCps), ParamStr(ArgPosition::ReplacementCps))};
  const char* protocolName = ProtocolName(upCode);
  ConvertLog(transferLog, transferRecords, settings, totals, sink);

  FinishFiles(logPath);
  FinishTotals(totals);
  ShowTotalsBox(totals, protocolName, sink);
  Halt(kCompleteRunLevel);
}
