// ISTACK [file]: proves on DOS that the interrupt entries of pc/dos run a handler on a
// stack of their own when the interrupt arrives on a foreign stack, as when DOS or the
// BIOS runs on theirs. The foreground moves to a stack in another segment (SS not the data
// segment) and, from there, makes COM1's UART raise its THR-empty interrupt eight times by
// enabling it in IER; the handler counts the interrupts and those it found running with SS
// equal to the data segment. Writes "foreign-stack irqs/own-stack <n> <m>" to `file`
// (ISTACK.TXT); both are 8 when the entries switch stacks.
#include "pc/cpu.h"
#include "pc/dos_process.h"
#include "pc/program.h"
#include "tests/dos/fixture_report.h"
#include "tests/dos/fixture_uart.h"

namespace {

using namespace FixtureReport;
using namespace FixtureUart;

constexpr uint16_t kRaises = 8;
// Busy loops after each raise, so that the interrupt is taken while the foreground is
// still on the foreign stack.
constexpr uint32_t kSpin = 200000;

constexpr uint16_t kForeignStackBytes = 512;
constexpr uint16_t kParagraph = 16;
alignas(kParagraph) uint8_t foreignStack[kForeignStackBytes];

volatile uint16_t irqCount;
volatile uint16_t ownStackCount;

uint16_t StackSegment() {
  uint16_t ss;
  asm volatile("movw %%ss, %0" : "=r"(ss));
  return ss;
}

uint16_t DataSegment() {
  uint16_t ds;
  asm volatile("movw %%ds, %0" : "=r"(ds));
  return ds;
}

void OnInterrupt() {
  ++irqCount;
  if (StackSegment() == DataSegment()) ++ownStackCount;
  In(kIir);  // clears THR empty
  Out(kIer, 0);
  PcPortOut(kPicCommand, kEndOfInterrupt);
}

// Runs on `foreignStack` through a segment of its own and raises the interrupt kRaises
// times; nothing is pushed by the loop itself, only by the interrupts.
void RaiseOnForeignStack() {
  uint16_t segment =
      static_cast<uint16_t>(DataSegment() + reinterpret_cast<uintptr_t>(foreignStack) / kParagraph);
  asm volatile(
      "movw %%ss, %%si\n\t"
      "movl %%esp, %%edi\n\t"
      "cli\n\t"
      "movw %[segment], %%ss\n\t"
      "movl %[top], %%esp\n\t"
      "sti\n\t"
      "movw %[raises], %%cx\n"
      "1:\n\t"
      "movw %[ier], %%dx\n\t"
      "movb %[enable], %%al\n\t"
      "outb %%al, %%dx\n\t"
      "movl %[spin], %%ebx\n"
      "2:\n\t"
      "decl %%ebx\n\t"
      "jnz 2b\n\t"
      "decw %%cx\n\t"
      "jnz 1b\n\t"
      "cli\n\t"
      "movw %%si, %%ss\n\t"
      "movl %%edi, %%esp\n\t"
      "sti"
      :
      : [segment] "m"(segment), [top] "i"(kForeignStackBytes - kParagraph), [raises] "i"(kRaises),
        [ier] "i"(kBase + kIer), [enable] "i"(kIerThre), [spin] "i"(kSpin)
      : "eax", "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
}

}  // namespace

void ProgramMain() {
  bool wereOn = PcInterruptsOff();
  uint8_t mcr = In(kMcr);
  uint8_t ier = In(kIer);
  uint8_t mask = PcPortIn(kPicMask);
  PcVector vector = PcGetVector(kIrq4Vector);
  Out(kIer, 0);
  Out(kMcr, kMcrDtrRtsOut2);
  PcSetVector(kIrq4Vector, PcMakeVector(OnInterrupt));
  PcPortOut(kPicMask, static_cast<uint8_t>(mask & ~kIrq4Bit));
  PcInterruptsRestore(wereOn);

  RaiseOnForeignStack();

  wereOn = PcInterruptsOff();
  PcPortOut(kPicMask, mask);
  PcSetVector(kIrq4Vector, vector);
  Out(kMcr, mcr);
  Out(kIer, ier);
  PcInterruptsRestore(wereOn);
  Text("foreign-stack irqs/own-stack");
  Number(irqCount);
  Number(ownStackCount);
  EndLine();
  Write("ISTACK.TXT");
  PcExit(0);
}
