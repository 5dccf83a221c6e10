// Interrupts of the simulated PC: the two 8259A controllers as a PC/AT wires them, the
// request lines that devices drive, the CPU's interrupt flag and vector table, and the
// delivery of requests to the handlers the vectors name.
#pragma once

#include <stdint.h>

#include "pc/cpu.h"
#include "pc/host/machine/device.h"
#include "pc/host/machine/pic.h"

// The controllers' ports: command at the base, mask at base + 1.
constexpr uint16_t kHostPicMasterPort = 0x20;
constexpr uint16_t kHostPicSlavePort = 0xA0;
constexpr uint16_t kHostPicPorts = 2;

// Vectors the host side itself takes part in: the timer's IRQ 0, the program's hook on the
// tick that the BIOS's timer handler calls, the serial service.
constexpr uint8_t kHostTimerVector = 0x08;
constexpr uint8_t kHostUserTickVector = 0x1C;
constexpr uint8_t kHostSerialVector = 0x14;

// The request line of IRQ 0..15 (IRQ 8..15 on the second controller). The bus's IRQ 2
// reaches the second controller's IR1 (IRQ 9), as on an AT, since the first controller's
// IR2 carries the cascade.
HostIrqLine* HostIrq(uint8_t irq);

// A resident program of the host side on a software interrupt (a FOSSIL on 14h): its
// vector value, which PcInt14 calls with the caller's registers.
using HostSoftwareService = void (*)(PcRegisters* registers);
PcVector HostMakeServiceVector(HostSoftwareService service);

// The value a vector holds as the BIOS leaves it.
PcVector HostBiosVector(uint8_t number);

// Takes pending requests while the interrupt flag is on, each handler run with the flag
// off; a handler that turns the flag on can be interrupted by a request of higher
// priority than those in service.
void HostDeliverInterrupts();

// The interrupt part of the machine.
class HostInterrupts {
 public:
  HostInterrupts();
  // The controllers as the BIOS leaves them, interrupts on, every vector the BIOS's.
  void Reset();

  class Line : public HostIrqLine {
   public:
    void Attach(HostPic* pic, uint8_t level) {
      pic_ = pic;
      level_ = level;
    }
    void SetLevel(bool high) override { pic_->SetLine(level_, high); }

   private:
    HostPic* pic_ = nullptr;
    uint8_t level_ = 0;
  };

  static constexpr int kIrqCount = 16;
  static constexpr int kVectorCount = 256;
  static constexpr int kHandlerCount = kPcHandlerEntries;
  static constexpr int kServiceCount = 4;

  Line cascade;  // the second controller's INT into the first's IR2
  HostPic master{"PIC1", nullptr};
  HostPic slave{"PIC2", &cascade};
  Line lines[kIrqCount];
  bool interruptsOn = true;
  PcVector vectors[kVectorCount];
  PcInterruptHandler handlers[kHandlerCount];
  HostSoftwareService services[kServiceCount];
};
