#include "door/door_init.h"
#include "door/door_state.h"
#include "door/error_report.h"
#include "pc/console.h"
#include "runtime/file_mode.h"
#include "runtime/halt.h"

void ExitHandler() {
  SetExitProc(DoorState.SavedExitProc);
  if (RunErrorPending()) {
    RunTimeErrorReport();
    ClearRunError();
  }
  SetFileMode(kDefaultFileMode);
  if (PcVideoMode() != DoorState.SavedVideoMode) PcSetVideoMode(DoorState.SavedVideoMode);
  PcConsoleSetAttr(DoorState.SavedTextAttr);
}
