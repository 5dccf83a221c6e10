// The UART driver's interrupt side. Eight entry points, numbered 1..8: entry point k is a
// plain PcInterruptHandler (made into a vector by PcMakeVector) that services the port in
// OpenPortTable entry k and is entered with interrupts off, as after a hardware interrupt.
// It ends the interrupt at the 8259s itself (the second controller first for IRQ 8..15),
// so a platform's entry only saves the registers, makes the program's data reachable on a
// stack of its own, calls the handler and returns from the interrupt.
#pragma once

#include <stdint.h>

#include "pc/cpu.h"

constexpr uint8_t kUartEntryPoints = 8;

// Makes the eight entry points' vectors and marks them all free.
void UartEntryPointsStart();
// The lowest free entry point, now marked used; 0 when all eight are used.
uint8_t UartTakeEntryPoint();
void UartFreeEntryPoint(uint8_t entry);
// The vector that enters entry point `entry` (1..8).
PcVector UartEntryVector(uint8_t entry);
// The handler of entry point `entry` (1..8), for a platform that wants it.
PcInterruptHandler UartEntryHandler(uint8_t entry);

// The common body of the eight entry points: services every pending condition of the
// port in OpenPortTable entry `entry`, then ends the interrupt.
void UartInterruptService(uint8_t entry);
