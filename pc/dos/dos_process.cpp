// Command line, environment and program path from the program segment prefix and the
// environment block; the end of the process through int 21h function 4Ch.
#include "pc/dos_process.h"

#include "pc/dos/bios_call.h"
#include "pc/dos/dos_platform.h"
#include "pc/dos/far_memory.h"

extern "C" {
uint16_t DosPspSegment;
}

namespace {

namespace Psp {
constexpr uint16_t EnvironmentSegment = 0x2C;
constexpr uint16_t TailLength = 0x80;
constexpr uint16_t Tail = 0x81;
}  // namespace Psp

constexpr uint8_t kTailCapacity = 127;
constexpr uint8_t kEnvironmentLimit = 255;  // longest environment entry looked at
constexpr uint16_t kEnvironmentBytes = 32768;
constexpr uint8_t kTerminateWithLevel = 0x4C;  // int 21h

// The command tail, copied at start: the default disk transfer area shares its bytes.
char commandTail[kTailCapacity + 1];
uint8_t commandTailLength;

bool IsSeparator(char c) {
  return static_cast<uint8_t>(c) <= ' ';
}

// Start and length of argument `index` (1-based) in the command tail; false past the last.
bool FindArgument(uint16_t index, uint8_t* start, uint8_t* length) {
  uint8_t at = 0;
  for (uint16_t n = 1;; ++n) {
    while (at < commandTailLength && IsSeparator(commandTail[at])) ++at;
    if (at >= commandTailLength) return false;
    uint8_t end = at;
    while (end < commandTailLength && !IsSeparator(commandTail[end])) ++end;
    if (n == index) {
      *start = at;
      *length = static_cast<uint8_t>(end - at);
      return true;
    }
    at = end;
  }
}

uint16_t EnvironmentSegment() {
  return FarPeek16(DosPspSegment, Psp::EnvironmentSegment);
}

// Offset just past the NUL of the string that starts at `offset`.
uint16_t SkipString(uint16_t segment, uint16_t offset) {
  while (offset < kEnvironmentBytes && FarPeek8(segment, offset) != 0) ++offset;
  return static_cast<uint16_t>(offset + 1);
}

uint8_t CopyFar(uint16_t segment, uint16_t offset, char* out, uint8_t capacity) {
  uint8_t n = 0;
  while (n < capacity) {
    char c = static_cast<char>(FarPeek8(segment, static_cast<uint16_t>(offset + n)));
    if (c == 0) break;
    out[n++] = c;
  }
  return n;
}

// The program's full path, which DOS 3 and later put after the environment strings and a
// word count.
uint8_t ProgramPath(char* out, uint8_t capacity) {
  uint16_t segment = EnvironmentSegment();
  if (segment == 0) return 0;
  uint16_t offset = 0;
  while (offset < kEnvironmentBytes && FarPeek8(segment, offset) != 0) {
    offset = SkipString(segment, offset);
  }
  offset = static_cast<uint16_t>(offset + 1);  // the empty string that ends the list
  if (FarPeek16(segment, offset) == 0) return 0;
  return CopyFar(segment, static_cast<uint16_t>(offset + 2), out, capacity);
}

}  // namespace

void DosProcessStart() {
  uint8_t length = FarPeek8(DosPspSegment, Psp::TailLength);
  if (length > kTailCapacity) length = kTailCapacity;
  uint8_t n = 0;
  while (n < length) {
    char c = static_cast<char>(FarPeek8(DosPspSegment, static_cast<uint16_t>(Psp::Tail + n)));
    if (c == '\r') break;
    commandTail[n++] = c;
  }
  commandTailLength = n;
}

uint16_t PcArgCount() {
  uint16_t count = 0;
  uint8_t start, length;
  while (FindArgument(static_cast<uint16_t>(count + 1), &start, &length)) ++count;
  return count;
}

uint8_t PcArgText(uint16_t index, char* out, uint8_t capacity) {
  if (index == 0) return ProgramPath(out, capacity);
  uint8_t start, length;
  if (!FindArgument(index, &start, &length)) return 0;
  if (length > capacity) length = capacity;
  for (uint8_t i = 0; i < length; ++i) out[i] = commandTail[start + i];
  return length;
}

uint8_t PcEnvText(const char* name, char* out, uint8_t capacity) {
  uint16_t segment = EnvironmentSegment();
  if (segment == 0) return 0;
  uint16_t offset = 0;
  while (offset < kEnvironmentBytes && FarPeek8(segment, offset) != 0) {
    uint16_t at = offset;
    uint8_t i = 0;
    while (name[i] != 0 && i < kEnvironmentLimit &&
           FarPeek8(segment, at) == static_cast<uint8_t>(name[i])) {
      ++at;
      ++i;
    }
    if (name[i] == 0 && i > 0 && FarPeek8(segment, at) == '=') {
      return CopyFar(segment, static_cast<uint16_t>(at + 1), out, capacity);
    }
    offset = SkipString(segment, offset);
  }
  return 0;
}

void PcExit(uint8_t level) {
  DosConsoleShowCursor();
  DosRestoreVectors();
  DosRegisters r;
  r.ax = DosFunction(kTerminateWithLevel, level);
  DosInterrupt<BiosVector::Dos>(r);
  for (;;) asm volatile("hlt");
}
