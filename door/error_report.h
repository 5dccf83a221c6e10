// The report of a run-time error, shown by the exit handler, with the class words and texts
// of the error numbers.
#pragma once

#include <stdint.h>

// "DOS ERROR", "I/O ERROR", "CRITICAL ERROR", "FATAL ERROR" or "UNKNOWN ERROR".
const char* ErrorClassWord(uint8_t number);
// The error's text; "Unkown." for a number without one.
const char* ErrorMessage(uint8_t number);

// The full report.
void RunTimeErrorReport();
// The report's line of one error number: its class word and text.
void ErrorText(uint8_t number);
