// The UART driver's interrupt side: a port's interrupts switched on and off at the UART and
// the 8259s, and eight entry points, numbered 1..8: entry point k is a plain PcInterruptHandler
// (made into a vector by PcMakeVector) that services the port in OpenPortTable entry k and is
// entered with interrupts off, as after a hardware interrupt. It ends the interrupt at the 8259s
// itself (the second controller first for IRQ 8..15), so a platform's entry only saves the
// registers, makes the program's data reachable on a stack of its own, calls the handler and
// returns from the interrupt.
#pragma once

#include <stdint.h>

#include "comm/port_record.h"
#include "pc/cpu.h"

constexpr uint8_t kUartEntryPoints = 8;

// Makes the eight entry points' vectors and marks them all free.
void UartEntryPointsStart();
// The lowest free entry point, now marked used; 0 when all eight are used.
uint8_t UartTakeEntryPoint();
void UartFreeEntryPoint(uint8_t entry);
// The vector that enters entry point `entry` (1..8).
PcVector UartEntryVector(uint8_t entry);
// Notes that entry point `entry`'s vector now serves an IRQ on the second controller (or
// the first), so that a request arriving after its port has gone is still ended there.
void UartBindEntryPoint(uint8_t entry, bool secondController);
// The handler of entry point `entry` (1..8), for a platform that wants it.
PcInterruptHandler UartEntryHandler(uint8_t entry);

// The common body of the eight entry points: services every pending condition of the
// port in OpenPortTable entry `entry`, then ends the interrupt.
void UartInterruptService(uint8_t entry);

// The driver's slots that switch a port's interrupts on (IER, OUT2, the controllers' masks,
// with `setVector` the port's vector to its entry point) and off (with `restoreVector` the
// vector found at the open put back).
void UartEnableInterrupts(PortHandle handle, bool setVector);
void UartDisableInterrupts(PortHandle handle, bool restoreVector);

// Reads LSR, MSR, RBR and IIR, which clears every pending condition; the line and modem
// status read are given back.
void UartClearPending(uint16_t base, uint8_t& lineStatus, uint8_t& modemStatus);
void UartClearPending(uint16_t base);

// Whether the port's IRQ is masked at its controller now, as the open records it.
bool UartIrqMasked(const PortRecord& port);
// The close leaves the IRQ masked; a host whose own driver had it unmasked gets it back so.
void UartPutBackIrqMask(const PortRecord& port);
