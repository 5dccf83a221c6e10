#include "door/door_modules.h"

#include "comm/port.h"
#include "door/local_ansi.h"

void StartDoorModules() {
  InstallNullDriver();
  LocalAnsiReset();
}
