#include "door/door_modules.h"

#include "comm/port_layer.h"
#include "door/local_ansi.h"

void StartDoorModules() {
  StartPortLayer();
  LocalAnsiReset();
}
