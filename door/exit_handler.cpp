#include "door/exit_handler.h"

#include "comm/tick_timer.h"
#include "door/door_state.h"
#include "door/error_report.h"
#include "door/host_files.h"
#include "pc/console.h"
#include "runtime/file_mode.h"
#include "runtime/halt.h"

namespace {

// Output still queued for the caller may take the time it needs at the line rate and this
// many timer ticks more, as long as bytes keep leaving.
constexpr uint16_t kDrainTicks = 10;
// A modem holding CTS while its buffer is full needs 4.3 s to send 1 KiB at 2400 bps: a
// hold up to 5 s at exit is waited out; a longer one is taken as a line held for good.
constexpr uint16_t kCtsHoldTicks = TicksForSeconds(5);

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
