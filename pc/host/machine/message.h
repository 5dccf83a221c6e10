// Messages of the simulated PC itself on standard error.
#pragma once

#include <cstdarg>
#include <string>

// `text` with control bytes and bytes above 7Eh as \xHH, so that a message cannot drive
// the terminal it is shown on.
std::string HostEscaped(const std::string& text);

// "PCSIM: <message>" on standard error, at once; the run goes on.
void HostNote(const char* format, ...) __attribute__((format(printf, 1, 2)));

// HostNote with the arguments as a list.
void HostWriteNote(const char* format, va_list arguments);

// "PCSIM: <message>" on standard error, then the run ends with level 255 (the machine's
// output written out as at any exit, the console's first, so that the message stands below
// the screen's last line). The machine that runs the program carries it out.
[[noreturn]] void HostFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
