// The process entry of a program on the simulated PC.
#include "pc/dos_process.h"
#include "pc/host/program_machine.h"
#include "pc/program.h"

int main(int argc, char** argv) {
  HostMachineStart(argc, argv);
  ProgramMain();
  PcExit(0);
}
