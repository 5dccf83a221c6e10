// USTATE [file]: writes the state of COM1's UART and of the interrupt hardware that a
// door must leave as it found it, as one line of hex bytes into `file` (USTATE.TXT):
// IER LCR MCR DLL DLM, the FIFO bits of IIR, the masks of both 8259s, and the segment and
// offset of the vectors of IRQ 3 and IRQ 4.
#include "pc/cpu.h"
#include "pc/dos_process.h"
#include "pc/program.h"
#include "tests/dos/fixture_report.h"
#include "tests/dos/fixture_uart.h"

namespace {

using namespace FixtureReport;
using namespace FixtureUart;

constexpr uint8_t kIirFifoBits = 0xC0;

void Vector(uint8_t number) {
  PcVector vector = PcGetVector(number);
  Hex(static_cast<uint8_t>(vector >> 24));
  Hex(static_cast<uint8_t>(vector >> 16));
  Hex(static_cast<uint8_t>(vector >> 8));
  Hex(static_cast<uint8_t>(vector));
}

}  // namespace

void ProgramMain() {
  bool wereOn = PcInterruptsOff();
  uint8_t lcr = In(kLcr);
  Text("ier/lcr/mcr/dll/dlm");
  Hex(In(kIer));
  Hex(lcr);
  Hex(In(kMcr));
  Out(kLcr, static_cast<uint8_t>(lcr | kLcrDlab));
  Hex(In(kData));
  Hex(In(kIer));
  Out(kLcr, lcr);
  Text(" fifo");
  Hex(In(kIir) & kIirFifoBits);
  Text(" masks");
  Hex(PcPortIn(kPicMask));
  Hex(PcPortIn(kSecondPicMask));
  Text(" irq3/irq4");
  Vector(kIrq3Vector);
  Vector(kIrq4Vector);
  PcInterruptsRestore(wereOn);
  EndLine();
  Write("USTATE.TXT");
  PcExit(0);
}
