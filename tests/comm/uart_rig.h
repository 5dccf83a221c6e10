// A fresh simulated PC with UARTs for the driver's tests: each UART model on the bus behind
// a recorder of the driver's register writes, with a scripted caller and a capture of what
// leaves the line; the machine's 8259A pair behind a counter of end-of-interrupt commands.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/devices/uart.h"
#include "pc/host/lines/script_line.h"
#include "pc/host/machine/device.h"
#include "pc/host/machine/machine_config.h"
#include "pc/host/machine/pic.h"
#include "runtime/heap.h"
#include "tests/support/test_machine.h"

namespace uart_rig {

// Literal ports and offsets, as the datasheets give them.
constexpr uint16_t kCom1 = 0x3F8, kCom2 = 0x2F8;
constexpr uint16_t kIer = 1, kIir = 2, kLcr = 3, kMcr = 4, kLsr = 5, kMsr = 6, kScr = 7;

// One of the machine's controllers, with its end-of-interrupt commands (OCW2 20h) counted
// and its mask writes recorded.
struct Controller : HostPortDevice {
  HostPic* pic = nullptr;
  int endOfInterrupts = 0;
  std::vector<uint8_t> maskWrites;  // OCW1s, in order
  uint8_t Read(uint16_t offset) override { return pic->Read(offset); }
  void Write(uint16_t offset, uint8_t value) override {
    if (offset == 0 && value == 0x20) ++endOfInterrupts;
    if (offset == 1) maskWrites.push_back(value);
    pic->Write(offset, value);
  }
  uint8_t Mask() const { return pic->Mask(); }
  uint8_t InService() const { return pic->InService(); }
};

struct ControllerPair {
  Controller first, second;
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
  Port(HostUartType type, uint32_t baud, const std::string& script, HostIrqLine* irq,
       const HostClock* clock);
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

// A fresh machine with no COM port of its own, the UART driver installed, a failed
// allocation returning empty (as the layer's start-up makes it), and UARTs added by AddUart.
class Rig {
 public:
  // `configure` may change the machine's configuration (its BIOS) before it is built.
  explicit Rig(const std::function<void(HostMachineConfig&)>& configure = nullptr);
  ~Rig();
  Port& AddUart(uint16_t base, uint8_t irq, HostUartType type = HostUartType::U16550A,
                const std::string& script = "0s dcd 1\n0s cts 1\n0s dsr 1\n",
                uint32_t baud = 38400);
  // The request line of IRQ `irq`.
  HostIrqLine* Irq(uint8_t irq) { return machine_->interrupts.Irq(irq); }
  uint64_t NowNanos() { return machine_->clock.Nanos(); }
  // Moves machine time on by `nanos`, devices and interrupts with it.
  void RunFor(uint64_t nanos);
  // Moves machine time on until `done` holds, at most `nanos`.
  template <typename Done>
  bool RunUntil(Done done, uint64_t nanos);
  // Register values read straight from the model (bypassing the recorder).
  static uint8_t ReadReg(Port& port, uint16_t offset) { return port.uart.Read(offset); }
  // IER, LCR, MCR and the divisor, as the driver would find them.
  static std::vector<uint8_t> UartState(Port& port);

 private:
  // Built and bound first, so that everything below is on it.
  TestMachine machine_;

 public:
  ControllerPair pics;

 private:
  std::vector<std::unique_ptr<Port>> ports_;
  HeapFailureHandler previousHeapHandler_ = nullptr;
};

// The door core's steps before its open: a probe, and the FIFO on at level 8 unless on.
void PrepareAsTheDoorDoes(uint16_t base);

template <typename Done>
bool Rig::RunUntil(Done done, uint64_t nanos) {
  constexpr uint64_t kStepNanos = 100000;  // looks every 100 us
  const uint64_t end = NowNanos() + nanos;
  while (!done()) {
    if (NowNanos() >= end) return false;
    RunFor(kStepNanos);
  }
  return true;
}

}  // namespace uart_rig
