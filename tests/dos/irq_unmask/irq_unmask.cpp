// IUNMASK: unmasks COM1's IRQ 4 at the first 8259, as a host's own interrupt-driven serial
// driver leaves it while it runs a door. Exit level 0.
#include "pc/cpu.h"
#include "pc/dos_process.h"
#include "pc/program.h"
#include "tests/dos/fixture_uart.h"

void ProgramMain() {
  using namespace FixtureUart;
  const bool wereOn = PcInterruptsOff();
  PcPortOut(kPicMask, static_cast<uint8_t>(PcPortIn(kPicMask) & ~kIrq4Bit));
  PcInterruptsRestore(wereOn);
  PcExit(0);
}
