// PROBE <level> [word...]: exercises the platform on a real DOS. Shows the vector of
// int 0, its arguments, path and the variable PROBEVAR on the screen in colour, writes
// PROBE.TXT and reads it back, tries a shared open, shows date and time, BIOS values and
// the calls of a timer-tick handler of its own (int 1Ch through PcMakeVector), then ends
// with <level>. "div0" as the level divides by zero instead, "ud2" runs an invalid
// opcode; "bios" shows the same text through the video BIOS.
#include "pc/console.h"
#include "pc/cpu.h"
#include "pc/delay.h"
#include "pc/dos_clock.h"
#include "pc/dos_files.h"
#include "pc/dos_process.h"
#include "pc/faults.h"
#include "pc/program.h"
#include "pc/speaker.h"

namespace {

void Text(const char* text) {
  while (*text != 0) PcConsoleWrite(static_cast<uint8_t>(*text++));
}

void Number(uint32_t value) {
  char digits[11];
  uint8_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) PcConsoleWrite(static_cast<uint8_t>(digits[--n]));
}

void Line(const char* text) {
  Text(text);
  Text("\r\n");
}

bool Same(const char* a, const char* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// Shows the fault's kind (its number in PcFault) and exits with 100 plus it.
void Fault(PcFault kind) {
  const uint8_t number = static_cast<uint8_t>(kind);
  PcConsoleSetAttr(0x4F);
  Text("FAULT ");
  Number(number);
  Line("");
  PcExit(static_cast<uint8_t>(100 + number));
}

volatile uint16_t zero = 0;
volatile uint16_t tickCalls = 0;

void TickHandler() {
  ++tickCalls;
}

void Hex(uint16_t value) {
  for (int shift = 12; shift >= 0; shift -= 4) {
    PcConsoleWrite(static_cast<uint8_t>("0123456789ABCDEF"[(value >> shift) & 0xF]));
  }
}

constexpr uint8_t kUserTimerTick = 0x1C;

}  // namespace

void ProgramMain() {
  PcSetFaultHandler(Fault);
  char text[128];
  uint8_t n = PcArgText(1, text, 127);
  text[n] = 0;
  if (Same(text, "bios")) PcConsoleSetDirect(false);
  PcVector divide = PcGetVector(0);
  Text("int0=");
  Hex(static_cast<uint16_t>(divide >> 16));
  Text(":");
  Hex(static_cast<uint16_t>(divide));
  Line("");
  PcConsoleSetAttr(0x1E);
  Text("PROBE args=");
  Number(PcArgCount());
  PcConsoleSetAttr(0x07);
  Line("");
  for (uint16_t i = 0; i <= PcArgCount(); ++i) {
    n = PcArgText(i, text, 127);
    text[n] = 0;
    Text("[");
    Text(text);
    Line("]");
  }
  n = PcEnvText("PROBEVAR", text, 127);
  text[n] = 0;
  Text("PROBEVAR=");
  Line(text);

  PcHandle handle;
  uint16_t error = PcFileCreate("PROBE.TXT", &handle);
  uint16_t done = 0;
  if (error == 0) error = PcFileWrite(handle, "hello dos\r\n", 11, &done);
  uint16_t shared = 0;
  if (error == 0) {
    PcHandle second;
    // Compatibility mode held by this process: a deny-write open must be refused.
    shared = PcFileOpen("PROBE.TXT", PcOpenMode::ReadOnly | PcOpenMode::DenyWrite, &second);
    if (shared == 0) PcFileClose(second);
    error = PcFileClose(handle);
  }
  Text("create=");
  Number(error);
  Text(" written=");
  Number(done);
  Text(" shared=");
  Number(shared);
  Line("");
  error = PcFileOpen("PROBE.TXT", PcOpenMode::ReadOnly | PcOpenMode::DenyNone, &handle);
  uint32_t size = 0;
  if (error == 0) {
    error = PcFileRead(handle, text, 100, &done);
    PcFileSeek(handle, 0, PcSeekOrigin::End, &size);
    PcFileClose(handle);
  }
  Text("read=");
  Number(error);
  Text(" bytes=");
  Number(done);
  Text(" size=");
  Number(size);
  Line("");
  Text("find missing=");
  Number(PcFileFind("NOSUCH.TXT"));
  Text(" find probe=");
  Number(PcFileFind("PROBE.TXT"));
  Text(" open missing=");
  Number(PcFileOpen("NOSUCH.TXT", PcOpenMode::ReadOnly, &handle));
  Line("");

  PcDate date;
  PcTime time;
  PcGetDate(&date);
  PcGetTime(&time);
  Text("date=");
  Number(date.year);
  Text("-");
  Number(date.month);
  Text("-");
  Number(date.day);
  Text(" dow=");
  Number(date.dayOfWeek);
  Text(" time=");
  Number(time.hour);
  Text(":");
  Number(time.minute);
  Line("");
  Text("model=");
  Number(PcBiosModelByte());
  uint8_t table[8];
  Text(" c0=");
  Number(PcSystemConfigTable(table, 8) ? table[2] : 999);
  Text(" ticks>0=");
  Number(PcBiosTicks() > 0);
  Text(" com1lsr=");
  Number(PcPortIn(0x3FD));
  Line("");
  PcReleaseTimeSlice();
  PcVector oldTick = PcGetVector(kUserTimerTick);
  PcVector tick = PcMakeVector(TickHandler);
  PcSetVector(kUserTimerTick, tick);
  PcDelay(300);
  PcSetVector(kUserTimerTick, oldTick);
  bool sameEntry = PcMakeVector(TickHandler) == tick;
  Text("tick calls>0=");
  Number(tickCalls > 0);
  Text(" same entry=");
  Number(sameEntry);
  PcRegisters serial{0x0300, 0, 0, 0, nullptr};
  PcInt14(&serial);
  PcSpeakerOn(440);
  PcDelay(10);
  PcSpeakerOff();
  Line("");
  PcConsoleSetAttr(0x2F);
  PcConsoleClearEol();
  Text("col=");
  Number(PcConsoleColumn());
  Text(" row=");
  Number(PcConsoleRow());
  Text(" attr@cursor=");
  Number(PcConsoleAttrAtCursor());
  PcConsoleSetAttr(0x07);
  Line("");

  n = PcArgText(1, text, 127);
  text[n] = 0;
  if (Same(text, "div0")) {
    Number(100 / zero);
    Line("not reached");
  }
  if (Same(text, "ud2")) {
    asm volatile("ud2");
    Line("not reached");
  }
  uint32_t level = 0;
  for (uint8_t i = 0; i < n; ++i) {
    if (text[i] >= '0' && text[i] <= '9') level = level * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  PcExit(static_cast<uint8_t>(level));
}
