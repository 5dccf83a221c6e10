// The converter's entry: start-up, help, banner, the two files, the line loop and the end.
#include "converter/banner.h"
#include "converter/command_line.h"
#include "converter/help_screen.h"
#include "converter/line_loop.h"
#include "converter/protocol_table.h"
#include "converter/run_paths.h"
#include "converter/speed_replacement.h"
#include "converter/start_failure.h"
#include "converter/totals_box.h"
#include "converter/transfer_record.h"
#include "converter/transfer_totals.h"
#include "door/door_init.h"
#include "door/door_state.h"
#include "door/host_files.h"
#include "pc/program.h"
#include "runtime/clock.h"
#include "runtime/command_line.h"
#include "runtime/halt.h"
#include "runtime/record_file.h"
#include "runtime/text_file.h"

namespace {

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
