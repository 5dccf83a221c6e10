// The PC text-mode console: 80x25 cells of a code page 437 character and an attribute
// byte (foreground bits 0-3, background bits 4-6, blink bit 7). Columns and rows count
// from 1 at the top left; the whole screen is the window.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr uint8_t kPcScreenColumns = 80;
constexpr uint8_t kPcScreenRows = 25;

// Writes one character at the cursor in the current attribute. CR goes to column 1, LF one
// row down, BS one column left (not past column 1), BEL sounds the speaker; every other
// byte is shown with its glyph and moves the cursor right, wrapping after the last column.
// Moving below the last row scrolls the screen up, the new row blank in the attribute.
void PcConsoleWrite(uint8_t ch);

// Writes up to `count` characters as PcConsoleWrite writes them one by one, stopping before
// the first below 20h whose bit is set in `stops` (bit n for character n; 0 writes them
// all); the number written. A run of them along a row goes onto the screen at once.
size_t PcConsoleWriteUntil(const uint8_t* chars, size_t count, uint32_t stops);

// Fills the screen with blanks in the current attribute; cursor to 1,1.
void PcConsoleClear();

// Blanks from the cursor to the end of its row; the cursor stays.
void PcConsoleClearEol();

// Moves the cursor; a position outside the screen leaves it where it is.
void PcConsoleGoto(uint8_t column, uint8_t row);
uint8_t PcConsoleColumn();
uint8_t PcConsoleRow();

uint8_t PcConsoleAttr();
void PcConsoleSetAttr(uint8_t attr);

// The attribute of the cell under the cursor.
uint8_t PcConsoleAttrAtCursor();

uint8_t PcVideoMode();
void PcSetVideoMode(uint8_t mode);

// Direct writes into video memory (the default) or through the video BIOS.
void PcConsoleSetDirect(bool direct);

// Rows scrolled since the program started, counting on (and wrapping) for ever.
uint16_t PcConsoleScrollCount();
