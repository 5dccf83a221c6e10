#include "pc/program.h"
#include "runtime/halt.h"

void ProgramMain() { Halt(0); }
