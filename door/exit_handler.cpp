#include "door/exit_handler.h"

#include "comm/tick_timer.h"
#include "door/console_text.h"
#include "door/door_state.h"
#include "door/error_report.h"
#include "door/host_files.h"
#include "door/time_left.h"
#include "pc/console.h"
#include "runtime/bytes.h"
#include "runtime/file_mode.h"
#include "runtime/halt.h"
#include "runtime/number_text.h"

namespace {

// Output still queued for the caller may take the time it needs at the line rate and this
// many timer ticks more, as long as bytes keep leaving.
constexpr uint16_t kDrainTicks = 10;
// A modem holding CTS while its buffer is full needs 4.3 s to send 1 KiB at 2400 bps: a
// hold up to 5 s at exit is waited out; a longer one is taken as a line held for good.
constexpr uint16_t kCtsHoldTicks = TicksForSeconds(5);

// Writes `record` over the first record of the file just opened exclusively. A file that
// stayed locked is skipped; a failing write or close ends the program with a run-time error.
void WriteBack(RecordFile& file, const uint8_t* record, bool opened) {
  if (!opened) return;
  file.Write(record);
  file.Close();
}

void WriteBackDropFile() {
  DoorStateRecord& s = DoorState;
  if (!s.DropFileRead) return;
  SetShareMode(false, false);
  bool opened = OpenRecordFile(s.DropFile, NodeFilePath(kDropFileStem), kDropFileRecordSize);
  if (s.TrackTime) SetI16(s.Drop.bytes, Drop::TimeLeft, TimeLeftNow());
  WriteBack(s.DropFile, s.Drop.bytes, opened);
}

void WriteBackNodeConfig() {
  DoorStateRecord& s = DoorState;
  if (!s.ConfigRead) return;
  SetShareMode(false, false);
  bool opened = OpenRecordFile(s.ConfigFile, NodeFilePath(kNodeConfigStem), kNodeConfigRecordSize);
  WriteBack(s.ConfigFile, s.Config.bytes, opened);
}

void ShutDownPort() {
  DoorStateRecord& s = DoorState;
  if (s.LocalMode || s.Port == nullptr) return;
  // Queued bytes are waited for even at a moment when the UART itself happens to be empty
  // between two of them, and through a hold of CTS of up to 5 s.
  if (PortCarrierPresent(s.Port)) PortDrainWhileSending(s.Port, kDrainTicks, kCtsHoldTicks);
  PortFlushInput(s.Port);
  PortClose(s.Port);
  s.CarrierCheck = false;
}

// In the chain while the exit handler writes the host files back and reports: when one of
// them ends the program early (a write-back that fails, a halt inside the report), the port
// is shut down here, its queued output drained before the serial layer's exit step closes
// it. The exit handler takes it out again once those steps are done.
void ShutDownPortStep() {
  SetExitProc(DoorState.SavedExitProc);
  ShutDownPort();
}

void RestoreScreen() {
  if (PcVideoMode() != DoorState.SavedVideoMode) PcSetVideoMode(DoorState.SavedVideoMode);
  PcConsoleSetAttr(DoorState.SavedTextAttr);
}

}  // namespace

void ExitHandler() {
  SetExitProc(ShutDownPortStep);
  WriteBackDropFile();
  WriteBackNodeConfig();
  if (RunErrorPending()) RunTimeErrorReport();
  SetExitProc(DoorState.SavedExitProc);
  ShutDownPort();
  SetFileMode(kDefaultFileMode);
  RestoreScreen();
}

void FatalPortError(const char* message, uint8_t code) {
  ConsoleText("\r\n");
  ConsoleText(message);
  ConsoleLine("\a");
  ShortString<20> line("Error code: ");
  AppendDecimal(line, code);
  ConsoleText(line);
  ConsoleText("\r\n");
  Halt(code);
}
