// IRQPEAK [file]: what an interrupt that arrives while the door runs needs on top of the
// door's own stack. COM1 is opened through the UART driver as the door opens it (FIFO at
// trigger level 8, RTS holding input back at 4000 bytes) and put into loopback, 4500
// bytes are queued, and the foreground spins for a second at a fixed stack pointer with
// nothing pushed and the stack below it painted, while the driver's transmit and receive
// interrupts (the receive side up to holding the input back) and the BIOS's timer run on
// top of it. CTS does not gate the output here: DOSBox's loopback does not show RTS as
// CTS. Writes "interrupts deepest <bytes> in <n> out <n>" to `file` (IRQPEAK.TXT): the
// deepest any of them reached below the stack pointer, and the bytes left in the driver's
// rings (4000 or more in once the input was held back, none out once all were sent).
#include <stdint.h>

#include "comm/port.h"
#include "comm/port_layer.h"
#include "comm/uart_data_path.h"
#include "pc/cpu.h"
#include "pc/program.h"
#include "tests/dos/fixture_report.h"
#include "tests/dos/fixture_uart.h"

namespace {

using namespace FixtureReport;
using namespace FixtureUart;

constexpr uint8_t kMcrLoop = 0x10;       // the UART's output looped back to its input
constexpr uint8_t kFifoTrigger8 = 0xC7;  // FIFO on, both cleared, receive trigger 8
constexpr uint32_t kLineRate = 115200;
constexpr uint16_t kRingBytes = 5000;  // the door's
constexpr uint16_t kQueued = 4500;
constexpr uint16_t kFlowFullMark = 4000;
constexpr uint16_t kFlowResumeMark = 500;
constexpr uint16_t kPaint = 0x5AA5;
constexpr uint32_t kPaintWords = 1024;  // 2 KiB below the stack pointer
constexpr uint32_t kSpinTicks = 18;     // a second
constexpr uint16_t kBiosDataSegment = 0x40;
constexpr uint16_t kBiosTicksOffset = 0x6C;

// Paints the words below the stack pointer, spins with interrupts on for kSpinTicks BIOS
// ticks, and returns how far below the stack pointer the paint was disturbed. Nothing is
// pushed from the paint to the scan, so only interrupts write below the stack pointer.
uint16_t SpinOnPaintedStack() {
  uint32_t depth;
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "movl %%esi, %%edi\n\t"
      "movl %[words], %%ecx\n"
      "1:\n\t"
      "subl $2, %%edi\n\t"
      "movw %[paint], (%%edi)\n\t"
      "decl %%ecx\n\t"
      "jnz 1b\n\t"
      "movw %[bios], %%ax\n\t"
      "movw %%ax, %%fs\n\t"
      "movl %%fs:%c[ticks], %%edx\n\t"
      "sti\n"
      "2:\n\t"
      "movl %%fs:%c[ticks], %%eax\n\t"
      "subl %%edx, %%eax\n\t"
      "cmpl %[spin], %%eax\n\t"
      "jb 2b\n"
      "3:\n\t"
      "cmpw %[paint], (%%edi)\n\t"
      "jne 4f\n\t"
      "addl $2, %%edi\n\t"
      "cmpl %%esi, %%edi\n\t"
      "jb 3b\n"
      "4:\n\t"
      "movl %%esi, %%eax\n\t"
      "subl %%edi, %%eax"
      : "=&a"(depth)
      : [words] "i"(kPaintWords), [paint] "i"(kPaint), [bios] "i"(kBiosDataSegment),
        [ticks] "i"(kBiosTicksOffset), [spin] "i"(kSpinTicks)
      : "ecx", "edx", "esi", "edi", "memory", "cc");
  return static_cast<uint16_t>(depth);
}

}  // namespace

void ProgramMain() {
  StartPortLayer();
  SetRate(kLineRate);
  Out(kIir, kFifoTrigger8);
  PortHandle port = nullptr;
  PortOpen(port, 0, kRingBytes, kRingBytes);
  if (PortStatus != 0 || port == nullptr) {
    Text("COM1 not opened:");
    Number(static_cast<uint16_t>(PortStatus));
    EndLine();
    Write("IRQPEAK.TXT");
    PcExit(1);
  }
  PortSetDtr(port, true);
  PortSetRts(port, true);
  Out(kMcr, static_cast<uint8_t>(In(kMcr) | kMcrLoop));
  PortHardwareFlowOn(port, kFlowFullMark, kFlowResumeMark, FlowOption::RtsHoldsInput);
  for (uint16_t i = 0; i < kQueued; ++i) PortWriteByte(port, static_cast<uint8_t>(i));
  uint16_t deepest = SpinOnPaintedStack();
  uint16_t in = 0, out = 0;
  UartBufferCounts(port, in, out);
  PortClose(port);
  Text("interrupts deepest");
  Number(deepest);
  Text(" in");
  Number(in);
  Text(" out");
  Number(out);
  EndLine();
  Write("IRQPEAK.TXT");
  PcExit(0);
}
