#include "door/door_init.h"

#include "door/default_colours.h"
#include "door/door_state.h"
#include "door/open_port_for_caller.h"
#include "door/switches.h"
#include "pc/console.h"

void DoorInit() {
  DoorState.SavedExitProc = SetExitProc(ExitHandler);
  DoorState.SavedTextAttr = PcConsoleAttr();
  DoorState.SavedVideoMode = PcVideoMode();
  ParseSwitches();
  if (!DoorState.DropFileRead || !DoorState.ConfigRead) DoorState.LocalMode = true;
  if (DoorState.LocalMode) {
    DoorState.CarrierCheck = false;
  } else {
    OpenPortForCaller();
  }
  if (!DoorState.ConfigRead) FillDefaultColours();
}
