// Processor faults turned into run-time errors, and the vectors the platform hooks for the
// whole run: division by zero and invalid opcode, Ctrl-C (ignored) and critical errors
// (the DOS call fails with an error code instead of asking the user).
#include "pc/faults.h"

#include "pc/cpu.h"
#include "pc/dos/dos_platform.h"
#include "pc/dos_process.h"

extern "C" {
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
