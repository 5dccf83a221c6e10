// Interrupts of the simulated PC: the two 8259A controllers as a PC/AT wires them, the
// request lines that devices drive, the CPU's interrupt flag and vector table, and the
// delivery of requests to the handlers the vectors name.
#pragma once

#include <stdint.h>

#include "pc/cpu.h"
#include "pc/host/machine/device.h"
#include "pc/host/machine/pic.h"
#include "pc/host/machine/trace.h"

// The controllers' ports: command at the base, mask at base + 1.
constexpr uint16_t kHostPicMasterPort = 0x20;
constexpr uint16_t kHostPicSlavePort = 0xA0;
constexpr uint16_t kHostPicPorts = 2;

// Vectors the host side itself takes part in: the timer's IRQ 0, the program's hook on the
// tick that the BIOS's timer handler calls, the serial service.
constexpr uint8_t kHostTimerVector = 0x08;
constexpr uint8_t kHostUserTickVector = 0x1C;
constexpr uint8_t kHostSerialVector = 0x14;

// A resident program of the host side on a software interrupt (a FOSSIL on 14h), which
// the interrupt's vector can name; it is called with the caller's registers.
class HostSoftwareService {
 public:
  virtual ~HostSoftwareService() = default;
  virtual void Call(PcRegisters* registers) = 0;
};

// The BIOS's own handlers sit at F000:E000 and up, four bytes apart.
constexpr PcVector kHostBiosVectorBase = 0xF000E000;

// The value a vector holds as the BIOS leaves it.
constexpr PcVector HostBiosVector(uint8_t number) {
  return kHostBiosVectorBase + static_cast<PcVector>(number) * 4;
}

// The interrupt part of the machine. A fresh one is as the BIOS leaves it: the
// controllers programmed, every IRQ but 0, 1 and 2 masked, interrupts on, every vector
// the BIOS's.
class HostInterrupts {
 public:
  // Misuse of the controllers and of the vectors goes to `trace`.
  explicit HostInterrupts(HostTrace& trace);
  HostInterrupts(const HostInterrupts&) = delete;
  HostInterrupts& operator=(const HostInterrupts&) = delete;

  // The request line of IRQ 0..15 (IRQ 8..15 on the second controller). The bus's IRQ 2
  // reaches the second controller's IR1 (IRQ 9), as on an AT, since the first
  // controller's IR2 carries the cascade.
  HostIrqLine* Irq(uint8_t irq);

  // Takes pending requests while the interrupt flag is on, each handler run with the flag
  // off; a handler that turns the flag on can be interrupted by a request of higher
  // priority than those in service.
  void Deliver();

  // The CPU's interrupt flag: Off clears it and returns whether it was set; Restore puts
  // it back and takes what is pending.
  bool On() const { return interruptsOn_; }
  bool Off();
  void Restore(bool wereOn);

  static constexpr int kVectorCount = 256;
  PcVector Vector(uint8_t number) const { return vectors_[number]; }
  void SetVector(uint8_t number, PcVector vector) { vectors_[number] = vector; }

  // A vector that enters `handler` with interrupts off: the same handler keeps its entry;
  // with every entry in use, 0.
  PcVector MakeVector(PcInterruptHandler handler);
  // A vector that names `service`; 0 when the service table is full.
  PcVector MakeServiceVector(HostSoftwareService* service);

  // Interrupt 14h goes through its vector, as on a PC: to a resident service where one is
  // installed, else to `bios`.
  void Int14(PcRegisters* registers, HostSoftwareService& bios);

  HostPic master;
  HostPic slave;

 private:
  static constexpr int kIrqCount = 16;
  static constexpr int kHandlerCount = kPcHandlerEntries;
  static constexpr int kServiceCount = 4;

  bool Acknowledge(uint8_t* vector);
  PcInterruptHandler HandlerOf(PcVector value) const;
  HostSoftwareService* ServiceOf(PcVector value) const;
  void RunVector(uint8_t number);
  void BiosHardwareInterrupt(uint8_t number);

  HostTrace& trace_;
  HostPic::Input cascade_;  // the second controller's INT into the first's IR2
  HostPic::Input lines_[kIrqCount];
  bool interruptsOn_ = true;
  PcVector vectors_[kVectorCount];
  PcInterruptHandler handlers_[kHandlerCount] = {};
  HostSoftwareService* services_[kServiceCount] = {};
};
