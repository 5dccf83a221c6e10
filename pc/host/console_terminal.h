// The console shown live in a terminal with ANSI (ECMA-48) sequences, and the end of the
// plain lines in a terminal too small for that.
#pragma once

#include <stdint.h>

#include <string>

// True when standard output is a terminal that holds the whole screen: it reports at least
// 80 columns and 25 lines now. A smaller one (or one of unknown size) would cut the screen
// off, so it gets the plain lines instead.
bool TerminalHoldsScreen();

// The plain lines go to a terminal: a run ended from outside (Ctrl-C, a hang-up, kill)
// writes the screen's rows first. The finish leaves that to the console output's own end.
void TerminalLinesStart();
void TerminalLinesFinish();
// The screen's top row has gone out as a line and is about to scroll off (true), or has
// (false): a run ended from outside in between writes the rows below it only.
void TerminalLinesTopRowOut(bool out);

// Takes the bottom 25 lines of the terminal for the screen; output goes into `out`.
void TerminalStart(std::string* out);
void TerminalRowChanged(uint8_t row);
void TerminalAllChanged();
// Brings the terminal up to date with the screen, the cursor included.
void TerminalSync();
// Scrolls the terminal one line, so that the screen's top row goes into its scroll-back.
void TerminalScroll();
// Leaves the last screen visible, the terminal's cursor on the line after its last
// non-blank row and the attributes reset.
void TerminalFinish();
