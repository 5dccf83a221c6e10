// The step from start-up code to the program: the platform sets itself up, runs the
// constructors of static objects, and calls ProgramMain, which ends the run with Halt.
#include "pc/dos/dos_platform.h"
#include "pc/dos_process.h"
#include "pc/program.h"

using Constructor = void (*)();

extern "C" {
extern const Constructor __init_array_start[];
extern const Constructor __init_array_end[];
[[noreturn]] void DosStart();
}

void DosStart() {
  DosProcessStart();
  DosConsoleStart();
  DosHookVectors();
  for (const Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
  ProgramMain();
  PcExit(0);
}
