// The simulated PC as a whole: configured from the environment at start, its output to
// the outside world written at exit.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console_dump.h"
#include "console_output.h"
#include "host_clock.h"
#include "host_machine.h"

void HostMachineStart(int argc, char** argv) {
  // A file-size limit makes a write come up short (a full disk to the program) instead of
  // ending the process; a closed output pipe loses the output but not the run.
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  HostProcessStart(argc, argv);
  const char* time = std::getenv("PCSIM_TIME");
  HostClockStart(time == nullptr || std::strcmp(time, "virtual") != 0);
  ConsoleOutputAttachStdout();
}

void HostMachineShutdown() {
  ConsoleOutputFinish();
  const char* dump = std::getenv("PCSIM_SCREEN");
  if (dump != nullptr && *dump != '\0' && !ConsoleWriteDump(dump))
    std::fprintf(stderr, "PCSIM_SCREEN: cannot write %s\n", dump);
}
