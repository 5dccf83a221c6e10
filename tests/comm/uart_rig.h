// A simulated PC with one or more UARTs for the driver's tests: each UART model on the bus
// behind a recorder of the driver's register writes, a scripted caller, a capture of what
// leaves the line, and a pair of interrupt controllers that record their end-of-interrupt
// commands.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pc/host/host_bus.h"
#include "pc/host/script_line.h"
#include "pc/host/uart.h"

namespace uart_rig {

// Literal ports and offsets, as the datasheets give them.
constexpr uint16_t kCom1 = 0x3F8, kCom2 = 0x2F8;
constexpr uint16_t kIer = 1, kIir = 2, kLcr = 3, kMcr = 4, kLsr = 5, kMsr = 6, kScr = 7;

// One 8259A: mask, requests latched on a rising edge, in-service bits, non-specific EOI.
struct Controller : HostPortDevice {
  uint8_t mask = 0xFF, requests = 0, inService = 0;
  int endOfInterrupts = 0;
  uint8_t Read(uint16_t offset) override { return offset == 1 ? mask : inService; }
  void Write(uint16_t offset, uint8_t value) override;
};

// The pair on a PC/AT, cascaded on IRQ 2, with the BIOS's masks (IRQ 0, 1, 2 open).
struct ControllerPair : HostInterruptController {
  Controller first, second;
  ControllerPair();
  bool TakeInterrupt(uint8_t* vector) override;
  void Request(uint8_t irq);
};

struct IrqLine : HostIrqLine {
  ControllerPair* pair = nullptr;
  uint8_t irq = 0;
  bool level = false;
  void SetLevel(bool high) override;
};

struct RegisterWrite {
  uint16_t offset;
  uint8_t value;
};

// What a UART put on its line.
struct Capture : HostLineSink {
  std::string bytes;
  std::vector<uint64_t> times;
  bool dtr = false, rts = false;
  HostLineSettings settings;
  void LineTransmit(uint64_t nanos, uint8_t byte) override {
    bytes.push_back(static_cast<char>(byte));
    times.push_back(nanos);
  }
  void LineControl(uint64_t, bool d, bool r) override {
    dtr = d;
    rts = r;
  }
  void LineSettings(uint64_t, const HostLineSettings& s) override { settings = s; }
};

// A UART on the bus with its line and capture; the driver's writes to it are recorded.
struct Port : HostPortDevice {
  Port(HostUartType type, uint32_t baud, const std::string& script, IrqLine* irq);
  uint8_t Read(uint16_t offset) override { return uart.Read(offset); }
  void Write(uint16_t offset, uint8_t value) override {
    writes.push_back({offset, value});
    uart.Write(offset, value);
  }
  // The values written to one register, in order.
  std::vector<uint8_t> WritesTo(uint16_t offset) const;

  HostScriptLine line;
  Capture capture;
  HostUart uart;
  std::vector<RegisterWrite> writes;
};

// A fresh machine: the controllers, and UARTs added by AddUart.
class Rig {
 public:
  Rig();
  ~Rig();
  Port& AddUart(uint16_t base, uint8_t irq, HostUartType type = HostUartType::U16550A,
                const std::string& script = "0s dcd 1\n0s cts 1\n0s dsr 1\n",
                uint32_t baud = 38400);
  // Gives time slices away until the machine clock has moved `nanos` on.
  void RunFor(uint64_t nanos);
  // Gives time slices away until `done` holds, at most `nanos` of machine time.
  template <typename Done>
  bool RunUntil(Done done, uint64_t nanos);
  // Register values read straight from the model (bypassing the recorder).
  static uint8_t ReadReg(Port& port, uint16_t offset) { return port.uart.Read(offset); }
  // IER, LCR, MCR and the divisor, as the driver would find them.
  static std::vector<uint8_t> UartState(Port& port);

  ControllerPair pics;

 private:
  std::vector<std::unique_ptr<IrqLine>> lines_;
  std::vector<std::unique_ptr<Port>> ports_;
};

uint64_t NowNanos();

template <typename Done>
bool Rig::RunUntil(Done done, uint64_t nanos) {
  const uint64_t end = NowNanos() + nanos;
  while (!done()) {
    if (NowNanos() >= end) return false;
    PcReleaseTimeSlice();
  }
  return true;
}

}  // namespace uart_rig
