// Messages of the simulated PC itself on standard error.
#pragma once

#include <stdint.h>

#include <string>

// `text` with control bytes and bytes above 7Eh as \xHH, so that a message cannot drive
// the terminal it is shown on.
std::string HostEscaped(const std::string& text);

// "PCSIM: <message>" on standard error, at once; the run goes on.
void HostNote(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "PCSIM: <message>" on standard error, then the run ends with level 255: the machine's
// output written out as at any exit, the console's before the message, so that it stands
// below the screen's last line.
[[noreturn]] void HostFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// How HostFatal ends the run of the process: `beforeMessage` writes out the console,
// `exit` ends the run with the level. The program's binding names them; unnamed, the
// message is written and the process ends at once.
struct HostFatalEnd {
  void (*beforeMessage)();
  void (*exit)(uint8_t level);
};
void HostSetFatalEnd(const HostFatalEnd& end);
