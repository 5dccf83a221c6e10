// The trace's events (PCSIM_TRACE): every line a model of the simulated PC can write after
// "<nanoseconds> ", with its printf format and what it tells about the program. A model
// names its event on the trace it was given, trace.Event<HostTraceId::...>(arguments), and
// the format comes from this table, checked against the arguments when the call is compiled.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <type_traits>

enum class HostTraceId : uint8_t {
  PicMode8080,
  PicEoiNothingInService,
  PicRotation,
  InterruptNotHandled,
  SerialVectorNotServed,
  UartReadOnlyWrite,
  UartThrFull,
  UartDivisorZero,
  UartDivisorWhileSending,
  DeviceSpeed,
  DeviceSettings,
  ExitMask,
  ExitVector,
  ExitUartRegister,
};

struct HostTraceEntry {
  HostTraceId id;
  const char* format;
  const char* meaning;
};

constexpr HostTraceEntry kHostTraceEvents[] = {
    {HostTraceId::PicMode8080, "%s: ICW4 selects 8080 mode, not a PC's",
     "An 8259A (first or second) was given ICW4 without bit 0; the model keeps 8086 mode."},
    {HostTraceId::PicEoiNothingInService, "%s: end of interrupt with no interrupt in service",
     "A non-specific end of interrupt reached a controller with no level in service: a "
     "handler ended its interrupt twice, or ended one on the wrong controller."},
    {HostTraceId::PicRotation,
     "%s: OCW2 %02Xh asks for priority rotation; the priority stays fixed",
     "An OCW2 (its value given) asks for rotating priority, which the model does not carry "
     "out; an end of interrupt in it is still done."},
    {HostTraceId::InterruptNotHandled,
     "interrupt %02Xh: vector %04X:%04X is no handler of this program; the BIOS's answer is "
     "taken",
     "A hardware interrupt's vector (segment:offset) is neither a handler the program made "
     "nor the BIOS's own: the program set a vector it never made; the request is ended as "
     "the BIOS would."},
    {HostTraceId::SerialVectorNotServed,
     "interrupt 14h: vector %04X:%04X is no service of this machine; the BIOS answers",
     "Interrupt 14h's vector (segment:offset) is neither a host-side service nor the BIOS's "
     "own; the BIOS's interrupt 14h answers the request."},
    {HostTraceId::UartReadOnlyWrite, "%s: write %02Xh to read-only register %u",
     "A COM port's LSR (5) or MSR (6) was written; the chip ignores it."},
    {HostTraceId::UartThrFull, "%s: byte %02Xh written to THR while it is full",
     "A byte was written while the transmit holding register (or the transmit FIFO) was "
     "full: without a FIFO it replaces the byte waiting there, with one it is lost."},
    {HostTraceId::UartDivisorZero, "%s: divisor latch closed with divisor 0",
     "LCR's DLAB was cleared with divisor 0 in the latch; the UART runs as if 65536."},
    {HostTraceId::UartDivisorWhileSending, "%s: divisor changed while a byte is being sent",
     "The divisor latch was changed while the shift register sent a byte, which garbles "
     "that byte on a real chip: the program did not wait for LSR's transmitter empty."},
    {HostTraceId::DeviceSpeed, "%s: the device has no speed of %u bps; it runs at %u bps",
     "A serial device carrying a line (device: or a terminal) has no termios speed for the "
     "UART's rate; it runs at the nearest by ratio."},
    {HostTraceId::DeviceSettings, "%s: the device does not take %s (%s)",
     "A serial device refused the line's settings (the settings, then the system's error); "
     "it keeps its previous ones."},
    {HostTraceId::ExitMask, "at exit: the %s controller's mask is %02Xh, at start %02Xh",
     "At the program's end the first or second 8259A's mask differs from the one at start: "
     "an IRQ left unmasked or masked."},
    {HostTraceId::ExitVector, "at exit: interrupt %02Xh's vector is %08Xh, at start %08Xh",
     "At the program's end an interrupt vector (segment and offset as one number) differs "
     "from the one at start: a vector left pointing into the program."},
    {HostTraceId::ExitUartRegister, "at exit: COM%d's %s is %02Xh, at start %02Xh",
     "At the program's end a COM port's IER, LCR or MCR differs from what it was at start: "
     "its interrupts, format or modem lines left changed."},
};

constexpr const HostTraceEntry& HostTraceEntryOf(HostTraceId id) {
  return kHostTraceEvents[static_cast<size_t>(id)];
}

// What a conversion of the formats takes: 's' a text, 'i' an integer no wider than int
// (%d, %u, %X, with flags and width), '?' anything else.
template <typename T>
constexpr char HostTraceKindOf() {
  using U = std::decay_t<T>;
  if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) return 's';
  if constexpr (std::is_integral_v<U> && sizeof(U) <= sizeof(int)) return 'i';
  return '?';
}

// `format`'s conversions, in order, take arguments of `kinds` (as HostTraceKindOf gives
// them), as many as there are.
constexpr bool HostTraceFormatTakes(const char* format, const char* kinds) {
  for (; *format != 0; ++format) {
    if (*format != '%') continue;
    ++format;
    if (*format == '%') continue;
    while (*format == '-' || (*format >= '0' && *format <= '9')) ++format;
    const char c = *format;
    const char kind = c == 's' ? 's' : (c == 'd' || c == 'u' || c == 'X' || c == 'x') ? 'i' : '?';
    if (kind == '?' || *kinds != kind) return false;
    ++kinds;
  }
  return *kinds == 0;
}

constexpr bool HostTraceTableInOrder() {
  for (size_t i = 0; i < sizeof(kHostTraceEvents) / sizeof(kHostTraceEvents[0]); ++i)
    if (static_cast<size_t>(kHostTraceEvents[i].id) != i) return false;
  return true;
}
static_assert(HostTraceTableInOrder(), "each event stands at its own index");
