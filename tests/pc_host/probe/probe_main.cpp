// A small program on the simulated PC for the end-to-end tests of the platform: each
// argument is one command, carried out in order.
//   text:T        writes T to the console (\n \r \b \\ and \xHH escapes)
//   attr:HH       sets the attribute       clear        clears the screen
//   mode:N        sets video mode N        lines:N      writes "line <i>" CR LF N times
//   arg:I         writes argument I        env:NAME     writes the variable's value
//   write:PATH:N  creates PATH, writes N bytes, writes "<error> <done>"
//   open:PATH:HH  opens PATH with open mode HH (kept open), writes "<error>"
//   fault:KIND    div, segv or stack: the fault handler writes "fault <n>" (n the kind's
//                 number) and exits 100 + n
//   time          writes "YYYY-MM-DD HH:MM:SS.hh d" (d: day of week, 0 Sunday)
//   delay:MS      PcDelay                  exit:N       PcExit(N)
//   out:PPPP:HH   writes HH to port PPPP   in:PPPP      reads port PPPP, writes "HH"
//   wait:PORT:MASK  releases the time slice while the port (hex) has a bit of MASK set
//   ticks:N       releases the time slice until the tick count has gone up by N
//   release:N     releases the time slice N times
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/console.h"
#include "pc/cpu.h"
#include "pc/delay.h"
#include "pc/dos_clock.h"
#include "pc/dos_files.h"
#include "pc/dos_process.h"
#include "pc/faults.h"
#include "pc/program.h"

namespace {

void Write(const std::string& text) {
  for (char ch : text) PcConsoleWrite(static_cast<uint8_t>(ch));
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char kind = text[++i];
    if (kind == 'n') out += '\n';
    if (kind == 'r') out += '\r';
    if (kind == 'b') out += '\b';
    if (kind == '\\') out += '\\';
    if (kind == 'x' && i + 2 < text.size() + 0) {
      out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    }
  }
  return out;
}

// The kind's number in PcFault, and 100 plus it as the exit level.
void OnFault(PcFault kind) {
  const int number = static_cast<int>(kind);
  Write("fault " + std::to_string(number) + "\r\n");
  PcExit(static_cast<uint8_t>(100 + number));
}

volatile int zero = 0;

volatile int depthLimit = 1 << 30;

int Recurse(int depth) {
  volatile char block[4096];
  block[0] = static_cast<char>(depth);
  if (depth == depthLimit) return 0;
  return Recurse(depth + 1) + block[0];
}

// Not instrumented by a sanitizer build, so that the faults reach the hardware.
__attribute__((no_sanitize("undefined"))) void Fault(const std::string& kind) {
  PcSetFaultHandler(OnFault);
  if (kind == "div") Write(std::to_string(100 / zero));
  if (kind == "segv") *reinterpret_cast<volatile int*>(static_cast<uintptr_t>(zero) + 16) = 1;
  if (kind == "stack") Write(std::to_string(Recurse(0)));
}

void WriteFile(const std::string& spec) {
  const size_t colon = spec.rfind(':');
  const std::string path = spec.substr(0, colon);
  const int count = std::atoi(spec.substr(colon + 1).c_str());
  PcHandle handle;
  uint16_t error = PcFileCreate(path.c_str(), &handle);
  uint16_t done = 0;
  if (error == 0) {
    std::string bytes(static_cast<size_t>(count), 'x');
    error = PcFileWrite(handle, bytes.data(), static_cast<uint16_t>(count), &done);
    PcFileClose(handle);
  }
  Write(std::to_string(error) + " " + std::to_string(done) + "\r\n");
}

void OpenFile(const std::string& spec) {
  const size_t colon = spec.rfind(':');
  const uint8_t mode =
      static_cast<uint8_t>(std::strtol(spec.substr(colon + 1).c_str(), nullptr, 16));
  PcHandle handle;
  Write(std::to_string(PcFileOpen(spec.substr(0, colon).c_str(), mode, &handle)) + "\r\n");
}

void WriteTime() {
  PcDate date;
  PcTime time;
  PcGetDate(&date);
  PcGetTime(&time);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d %d\r\n", date.year,
                date.month, date.day, time.hour, time.minute, time.second, time.hundredths,
                date.dayOfWeek);
  Write(text);
}

void WaitOnPort(const std::string& spec) {
  const size_t colon = spec.find(':');
  const uint16_t port =
      static_cast<uint16_t>(std::strtol(spec.substr(0, colon).c_str(), nullptr, 16));
  const uint8_t mask =
      static_cast<uint8_t>(std::strtol(spec.substr(colon + 1).c_str(), nullptr, 16));
  while (PcPortIn(port) & mask) PcReleaseTimeSlice();
}

void Run(const std::string& command) {
  const size_t colon = command.find(':');
  const std::string verb = command.substr(0, colon);
  const std::string value = colon == std::string::npos ? "" : command.substr(colon + 1);
  if (verb == "text") Write(Unescape(value));
  if (verb == "attr")
    PcConsoleSetAttr(static_cast<uint8_t>(std::strtol(value.c_str(), nullptr, 16)));
  if (verb == "clear") PcConsoleClear();
  if (verb == "mode") PcSetVideoMode(static_cast<uint8_t>(std::atoi(value.c_str())));
  if (verb == "lines")
    for (int i = 1; i <= std::atoi(value.c_str()); ++i) Write("line " + std::to_string(i) + "\r\n");
  if (verb == "arg") {
    char text[255];
    const uint8_t length = PcArgText(static_cast<uint16_t>(std::atoi(value.c_str())), text, 255);
    Write(std::string(text, length) + "\r\n");
  }
  if (verb == "env") {
    char text[255];
    const uint8_t length = PcEnvText(value.c_str(), text, 255);
    Write(std::string(text, length) + "\r\n");
  }
  if (verb == "write") WriteFile(value);
  if (verb == "open") OpenFile(value);
  if (verb == "time") WriteTime();
  if (verb == "fault") Fault(value);
  if (verb == "delay") PcDelay(static_cast<uint16_t>(std::atoi(value.c_str())));
  if (verb == "exit") PcExit(static_cast<uint8_t>(std::atoi(value.c_str())));
  if (verb == "out")
    PcPortOut(
        static_cast<uint16_t>(std::strtol(value.c_str(), nullptr, 16)),
        static_cast<uint8_t>(std::strtol(value.substr(value.find(':') + 1).c_str(), nullptr, 16)));
  if (verb == "in") {
    char text[8];
    std::snprintf(text, sizeof text, "%02X\r\n",
                  PcPortIn(static_cast<uint16_t>(std::strtol(value.c_str(), nullptr, 16))));
    Write(text);
  }
  if (verb == "wait") WaitOnPort(value);
  if (verb == "ticks") {
    const uint32_t start = PcBiosTicks();
    while (PcBiosTicks() - start < static_cast<uint32_t>(std::atoi(value.c_str())))
      PcReleaseTimeSlice();
  }
  if (verb == "release")
    for (int i = std::atoi(value.c_str()); i > 0; --i) PcReleaseTimeSlice();
}

}  // namespace

void ProgramMain() {
  char text[255];
  for (uint16_t i = 1; i <= PcArgCount(); ++i) {
    const uint8_t length = PcArgText(i, text, 255);
    Run(std::string(text, length));
  }
}
