// What the DOS platform's pieces share among themselves: start-up steps and the segments
// that start-up found.
#pragma once

#include <stdint.h>

#include "pc/faults.h"

extern "C" {
// Set by start-up: the program segment prefix.
extern uint16_t DosPspSegment;
// A processor fault or its like, by kind: calls the fault handler.
__attribute__((regparm(3), noreturn)) void DosFault(PcFault kind);
// The fault entries of interrupt_entry.S call these, on the program's data segment.
__attribute__((noreturn)) void DosFaultDivide();
__attribute__((noreturn)) void DosFaultOpcode();
}

// The program's code segment (CS) and data segment (DS = ES = SS).
uint16_t DosCodeSegment();
uint16_t DosDataSegmentValue();

// Start-up steps, in the order DosStart takes them.
void DosProcessStart();  // keeps the command tail before anything can overwrite it
void DosConsoleStart();  // reads the video mode and the cursor
void DosHookVectors();   // faults, Ctrl-C and critical errors
// Puts back every vector that DosHookVectors changed; PcExit calls it.
void DosRestoreVectors();
// Brings the hardware cursor to the console's cursor; PcExit and PcDelay call it.
void DosConsoleShowCursor();
