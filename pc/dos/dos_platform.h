// What the DOS platform's pieces share among themselves: start-up steps and the segments
// that start-up found.
#pragma once

#include <stdint.h>

extern "C" {
// Set by start-up: the program segment prefix.
extern uint16_t DosPspSegment;
// A processor fault or its like, with its run-time error number: calls the fault handler
// (the fault entries of interrupt_entry.S call it with the number in EAX).
__attribute__((regparm(3), noreturn)) void DosFault(uint8_t errorNumber);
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
