// The caller script of a scripted line (PCSIM_LINE<n>=script:<file>): one event a line,
// `<time> <event>`, in time order; blank lines and lines starting with # are skipped.
//   time   machine time since start with a unit: 0s, 250ms, 1.5s, 20us, 300ns
//   event  dcd 0|1, dsr 0|1, cts 0|1, ri 0|1   the caller side's modem lines
//          send <hex> <hex> ...                bytes the caller sends
//          send <count>x<hex>                  one byte repeated (send 6000x41)
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

enum class CallerEventKind : uint8_t { Dcd, Dsr, Cts, Ri, Send };

// `count` copies of `byte`.
struct CallerByteRun {
  uint8_t byte = 0;
  uint32_t count = 0;
};

struct CallerScriptEvent {
  uint64_t nanos = 0;
  CallerEventKind kind = CallerEventKind::Send;
  bool level = false;                // the modem line events
  std::vector<CallerByteRun> bytes;  // send
};

// Parses the whole script text (which may hold any bytes). False for a bad line, with
// `error` "line <n>: <what is wrong>"; `events` then holds the events before it.
bool ParseCallerScript(const char* text, size_t size, std::vector<CallerScriptEvent>* events,
                       std::string* error);
