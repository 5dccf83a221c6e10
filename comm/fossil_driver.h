// The FOSSIL driver: every port operation passed to a FOSSIL driver already resident in
// the machine, through interrupt 14h with one register block. The resident driver does
// the buffering, the interrupts and the flow control; this driver keeps no rings.
#pragma once

#include <stdint.h>

#include "comm/fossil_interface.h"
#include "pc/cpu.h"

// The information block is asked for with CX = this, into an area of that size filled
// with FFh first.
constexpr uint8_t kFossilInfoRequest = 21;
constexpr uint8_t kFossilInfoUnfilled = 0xFF;

// The one register block of every FOSSIL request: AH the function, DX the port.
extern PcRegisters FossilRegisters;

// Interrupt 14h with FossilRegisters, which receive the registers after the call.
void FossilCall();

// Fills every slot of PortDriverTable with the FOSSIL driver's operations; its transmitter
// start (slot 11) does nothing, as the resident driver sends by itself.
void InstallFossilDriver();
