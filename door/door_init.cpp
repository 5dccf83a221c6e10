#include "door/door_init.h"

#include "comm/port.h"
#include "comm/port_layer.h"
#include "door/colour_codes.h"
#include "door/door_state.h"
#include "door/exit_handler.h"
#include "door/local_ansi.h"
#include "door/open_port_for_caller.h"
#include "door/switches.h"
#include "pc/console.h"

void StartDoorModules() {
  StartPortLayer();
  LocalAnsiReset();
}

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
