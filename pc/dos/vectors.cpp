// Interrupt vectors: read and written in the table at 0000:0000 with interrupts held off,
// and entries for the program's own handlers (interrupt_entry.S).
#include "pc/cpu.h"
#include "pc/dos/bios_call.h"
#include "pc/dos/dos_platform.h"
#include "pc/dos/far_memory.h"

extern "C" {
// The generic entries' code offsets and the handlers they call.
extern const uint32_t DosIrqEntries[];
PcInterruptHandler DosIrqHandlers[kPcHandlerEntries];
// Set by start-up, in the code segment.
extern uint16_t DosDataSegment;
}

namespace {
constexpr uint16_t kVectorTableSegment = 0x0000;
constexpr uint8_t kEntryCount = sizeof(DosIrqHandlers) / sizeof(DosIrqHandlers[0]);

uint16_t VectorOffset(uint8_t number) {
  return static_cast<uint16_t>(number * 4);
}
}  // namespace

uint16_t DosCodeSegment() {
  uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  return cs;
}

uint16_t DosDataSegmentValue() {
  uint16_t ds;
  asm("movw %%ds, %0" : "=r"(ds));
  return ds;
}

PcVector PcGetVector(uint8_t number) {
  bool wereOn = PcInterruptsOff();
  uint16_t offset = FarPeek16(kVectorTableSegment, VectorOffset(number));
  uint16_t segment =
      FarPeek16(kVectorTableSegment, static_cast<uint16_t>(VectorOffset(number) + 2));
  PcInterruptsRestore(wereOn);
  return (static_cast<uint32_t>(segment) << 16) | offset;
}

void PcSetVector(uint8_t number, PcVector vector) {
  bool wereOn = PcInterruptsOff();
  FarPoke16(kVectorTableSegment, VectorOffset(number), static_cast<uint16_t>(vector));
  FarPoke16(kVectorTableSegment, static_cast<uint16_t>(VectorOffset(number) + 2),
            static_cast<uint16_t>(vector >> 16));
  PcInterruptsRestore(wereOn);
}

PcVector PcMakeVector(PcInterruptHandler handler) {
  // The same handler keeps its entry; otherwise the first free one is taken. With every
  // entry in use the result is 0, a vector that no caller installs knowingly.
  uint8_t slot = kEntryCount;
  for (uint8_t i = 0; i < kEntryCount; ++i) {
    if (DosIrqHandlers[i] == handler) {
      slot = i;
      break;
    }
    if (DosIrqHandlers[i] == nullptr && slot == kEntryCount) slot = i;
  }
  if (slot == kEntryCount) return 0;
  DosIrqHandlers[slot] = handler;
  return (static_cast<uint32_t>(DosCodeSegment()) << 16) | DosIrqEntries[slot];
}
