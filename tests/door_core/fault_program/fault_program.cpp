// A door program that raises a real fault after DoorInit, chosen by argument 1; its door
// switches start at argument 3 (argument 2 is the fault's own, possibly empty).
//   divide        an integer division by zero
//   record PATH   a record written to PATH (a full disk when PATH is /dev/full)
//   print TEXT    TEXT printed through PrintLine (macros such as CONFNAME@ included)
//   print+divide TEXT   both, in that order
// Without a fault it ends with level 0.
#include <cstring>

#include "door/door_init.h"
#include "door/door_state.h"
#include "door/print.h"
#include "pc/dos_process.h"
#include "pc/program.h"
#include "runtime/halt.h"
#include "runtime/record_file.h"

namespace {

String255 Argument(uint16_t index) {
  String255 text;
  text.SetLength(PcArgText(index, text.Data(), text.Capacity()));
  return text;
}

volatile int divisor = 0;

}  // namespace

void ProgramMain() {
  InstallFaultHandler();
  StartDoorModules();
  DoorState.FirstSwitchArg = 3;
  DoorInit();
  String255 mode = Argument(1);
  if (mode.Find("print") >= 0) PrintLine(Argument(2));
  if (mode.Find("divide") >= 0) {
    volatile int quotient = 100 / divisor;
    (void)quotient;
  }
  if (mode.Equals("record")) {
    static uint8_t record[102];
    std::memset(record, 'R', sizeof record);
    RecordFile file;
    file.Assign(Argument(2));
    file.Create(sizeof record);
    file.Write(record);
    file.Close();
  }
  Halt(0);
}
