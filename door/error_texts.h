// Class words and texts of the run-time error numbers.
#pragma once

#include <stdint.h>

// "DOS ERROR", "I/O ERROR", "CRITICAL ERROR", "FATAL ERROR" or "UNKNOWN ERROR".
const char* ErrorClassWord(uint8_t number);
// The error's text; "Unkown." for a number without one.
const char* ErrorMessage(uint8_t number);
