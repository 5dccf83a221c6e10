// Test hooks of the console: read the screen, start afresh.
#pragma once

#include <stdint.h>

#include <string>

// Cell contents at a 1-based column and row (0 outside the screen).
uint8_t PcHostScreenChar(uint8_t column, uint8_t row);
uint8_t PcHostScreenAttr(uint8_t column, uint8_t row);

// A fresh blank screen as at start (attribute 07h, cursor 1,1, mode 3, no rows scrolled);
// output not yet written to standard output is discarded.
void PcHostConsoleReset();

// Row `row` (1-based) as UTF-8 text of 80 characters.
std::string PcHostScreenRowText(uint8_t row);
