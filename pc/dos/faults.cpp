// Processor faults turned into run-time errors, and the vectors the platform hooks for the
// whole run: division by zero and invalid opcode, Ctrl-C (ignored) and critical errors
// (the DOS call fails with an error code instead of asking the user).
#include "pc/faults.h"

#include "pc/cpu.h"
#include "pc/dos/dos_platform.h"
#include "pc/dos_process.h"

extern "C" {
// Handlers of the interrupt entries running now (interrupt_entry.S).
extern uint8_t DosIrqDepth;
void DosFaultEntryDivide();
void DosFaultEntryOpcode();
void DosBreakEntry();
void DosCriticalErrorEntry();
}

namespace {

namespace Vector {
constexpr uint8_t DivideError = 0x00;
constexpr uint8_t InvalidOpcode = 0x06;
constexpr uint8_t CtrlBreak = 0x23;
constexpr uint8_t CriticalError = 0x24;
}  // namespace Vector

// The 8259A pair: command ports, the OCW3 commands that select what a read of the command
// port returns, and the non-specific end of interrupt (OCW2).
namespace Pic {
constexpr uint16_t FirstCommand = 0x20;
constexpr uint16_t SecondCommand = 0xA0;
constexpr uint8_t ReadInService = 0x0B;
constexpr uint8_t ReadRequests = 0x0A;
constexpr uint8_t EndOfInterrupt = 0x20;
}  // namespace Pic

// Ends the highest interrupt in service at the controller, if any; true when one was.
bool EndInServiceAt(uint16_t command) {
  PcPortOut(command, Pic::ReadInService);
  bool inService = PcPortIn(command) != 0;
  PcPortOut(command, Pic::ReadRequests);
  if (inService) PcPortOut(command, Pic::EndOfInterrupt);
  return inService;
}

// A fault inside an interrupt handler ends the program before the handler's end of
// interrupt: end it here, or its IRQ (and every one below it) stays blocked at the 8259s
// for the programs that run after this one.
void EndInterruptedHandlers() {
  bool wereOn = PcInterruptsOff();
  for (; DosIrqDepth > 0; --DosIrqDepth) {
    EndInServiceAt(Pic::SecondCommand);
    EndInServiceAt(Pic::FirstCommand);
  }
  PcInterruptsRestore(wereOn);
}

struct Hook {
  uint8_t number;
  void (*entry)();
};

constexpr Hook kHooks[] = {
    {Vector::DivideError, DosFaultEntryDivide},
    {Vector::InvalidOpcode, DosFaultEntryOpcode},
    {Vector::CtrlBreak, DosBreakEntry},
    {Vector::CriticalError, DosCriticalErrorEntry},
};
constexpr uint8_t kHookCount = sizeof(kHooks) / sizeof(kHooks[0]);

// The exit level of a fault that no handler took.
constexpr uint8_t kUnhandledFaultLevel = 255;

PcVector savedVectors[kHookCount];
bool hooked;
PcFaultHandler faultHandler;

}  // namespace

void DosHookVectors() {
  uint32_t codeSegment = static_cast<uint32_t>(DosCodeSegment()) << 16;
  for (uint8_t i = 0; i < kHookCount; ++i) {
    savedVectors[i] = PcGetVector(kHooks[i].number);
    PcSetVector(kHooks[i].number,
                codeSegment | static_cast<uint16_t>(reinterpret_cast<uintptr_t>(kHooks[i].entry)));
  }
  hooked = true;
}

void DosRestoreVectors() {
  if (!hooked) return;
  for (uint8_t i = 0; i < kHookCount; ++i) PcSetVector(kHooks[i].number, savedVectors[i]);
  hooked = false;
}

void PcSetFaultHandler(PcFaultHandler handler) {
  faultHandler = handler;
}

void DosFault(PcFault kind) {
  EndInterruptedHandlers();
  if (faultHandler != nullptr) faultHandler(kind);
  // Without a handler, or with one that returns, the run ends at once.
  PcExit(kUnhandledFaultLevel);
}

extern "C" {
// Reached from the fault entries of interrupt_entry.S.
void DosFaultDivide() {
  DosFault(PcFault::DivisionByZero);
}
void DosFaultOpcode() {
  DosFault(PcFault::BadPointer);
}
}
