// The 8259A pair's wiring and acknowledge cycle, the CPU's interrupt flag and vectors, and
// what the BIOS's own handlers do with a hardware interrupt that no program took.
#include "pc/host/machine/interrupts.h"

#include "pc/host/machine/bios.h"
#include "pc/host/machine/machine.h"
#include "pc/host/machine/trace_events.h"

namespace {

namespace PicPort {
constexpr uint16_t Command = 0;
constexpr uint16_t Data = 1;
}  // namespace PicPort

// What the BIOS writes at start: edge-triggered, cascaded, ICW4 needed; vectors 08h and
// 70h; the slave on IR2; 8086 mode. Then every IRQ masked but 0, 1 and 2.
constexpr uint8_t kBiosIcw1 = 0x11;
constexpr uint8_t kMasterVectors = 0x08;
constexpr uint8_t kSlaveVectors = 0x70;
constexpr uint8_t kMasterIcw3 = 0x04;
constexpr uint8_t kSlaveIcw3 = 0x02;
constexpr uint8_t kBiosIcw4 = 0x01;
constexpr uint8_t kMasterMask = 0xF8;
constexpr uint8_t kSlaveMask = 0xFF;
constexpr uint8_t kCascadeLevel = 2;
constexpr uint8_t kBusIrq2 = 9;
// An acknowledge that finds its request gone gives IR7's vector, nothing put in service.
constexpr uint8_t kDefaultLevel = 7;
// The BIOS's IRQ 9 handler ends it on the second controller and calls interrupt 0Ah.
constexpr uint8_t kRedirectedIrq2Vector = 0x0A;
constexpr uint8_t kIrq9Vector = 0x71;

// The BIOS's own handlers sit at F000:E000 and up, four bytes apart.
constexpr PcVector kBiosVectorBase = 0xF000E000;
// Vectors made from handlers: segment 2000h plus the handler's index, offset 0010h; made
// for host services: segment C800h plus the service's index, offset 0.
constexpr uint32_t kMadeSegmentBase = 0x2000;
constexpr uint32_t kMadeOffset = 0x0010;
constexpr uint32_t kServiceSegmentBase = 0xC800;

// A vector value: segment in the high word, offset in the low one.
constexpr uint32_t kOffsetMask = 0xFFFF;
constexpr uint32_t kSegmentShift = 16;
// A controller's eight levels: the low bits of an IRQ and of its vector.
constexpr uint8_t kLevelMask = 0x07;
constexpr uint8_t kLevels = 8;

constexpr PcVector MadeVector(uint32_t segmentBase, int index, uint32_t offset) {
  return ((segmentBase + static_cast<uint32_t>(index)) << kSegmentShift) | offset;
}

// The index MadeVector made `value` from, or -1 when it is no such vector of `count` entries.
int MadeIndex(PcVector value, uint32_t segmentBase, uint32_t offset, int count) {
  if ((value & kOffsetMask) != offset) return -1;
  const uint32_t segment = value >> kSegmentShift;
  if (segment < segmentBase || segment - segmentBase >= static_cast<uint32_t>(count)) return -1;
  return static_cast<int>(segment - segmentBase);
}

HostInterrupts& Interrupts() {
  return TheMachine().interrupts;
}

void ProgramBios(HostPic* pic, uint8_t vectors, uint8_t icw3, uint8_t mask) {
  pic->Write(PicPort::Command, kBiosIcw1);
  pic->Write(PicPort::Data, vectors);
  pic->Write(PicPort::Data, icw3);
  pic->Write(PicPort::Data, kBiosIcw4);
  pic->Write(PicPort::Data, mask);
}

uint8_t LevelOrDefault(int level) {
  return static_cast<uint8_t>(level >= 0 ? level : kDefaultLevel);
}

// The CPU's INTA cycle while the first controller's INT is up: its request goes in
// service; on the cascade level the second controller gives its own vector. A request
// gone meanwhile gives the default IR7 of its controller.
bool Acknowledge(HostInterrupts& interrupts, uint8_t* vector) {
  if (!interrupts.master.Interrupting()) return false;
  const int level = interrupts.master.Acknowledge();
  if (level < 0 || !interrupts.master.IsCascade(static_cast<uint8_t>(level))) {
    *vector = interrupts.master.VectorOf(LevelOrDefault(level));
    return true;
  }
  *vector = interrupts.slave.VectorOf(LevelOrDefault(interrupts.slave.Acknowledge()));
  return true;
}

PcInterruptHandler HandlerOf(const HostInterrupts& interrupts, PcVector value) {
  const int index = MadeIndex(value, kMadeSegmentBase, kMadeOffset, HostInterrupts::kHandlerCount);
  return index >= 0 ? interrupts.handlers[index] : nullptr;
}

HostSoftwareService ServiceOf(const HostInterrupts& interrupts, PcVector value) {
  const int index = MadeIndex(value, kServiceSegmentBase, 0, HostInterrupts::kServiceCount);
  return index >= 0 ? interrupts.services[index] : nullptr;
}

bool IsVectorOf(const HostPic& pic, uint8_t number) {
  return static_cast<uint8_t>(number & ~kLevelMask) == pic.VectorOf(0);
}

bool InService(const HostPic& pic, uint8_t level) {
  return (pic.InService() & (1u << level)) != 0;
}

void RunVector(uint8_t number);

// The BIOS's handler of a hardware interrupt: an end of interrupt for the level in
// service, so that the request does not wedge the controller (IRQ 9 goes on to 0Ah, the
// timer calls 1Ch first). A default IR7 has nothing in service at its controller and gets
// no end of interrupt there; the first controller's cascade level, in service for any
// vector of the second, is ended all the same.
void BiosHardwareInterrupt(HostInterrupts& interrupts, uint8_t number) {
  if (number == kHostTimerVector && HandlerOf(interrupts, interrupts.vectors[kHostUserTickVector]))
    RunVector(kHostUserTickVector);
  const uint8_t level = number & kLevelMask;
  if (IsVectorOf(interrupts.slave, number)) {
    if (InService(interrupts.slave, level)) interrupts.slave.EndOfInterrupt();
    if (number == kIrq9Vector) {
      RunVector(kRedirectedIrq2Vector);
      return;
    }
    if (InService(interrupts.master, kCascadeLevel)) interrupts.master.EndOfInterrupt();
    return;
  }
  if (IsVectorOf(interrupts.master, number) && InService(interrupts.master, level))
    interrupts.master.EndOfInterrupt();
}

void RunVector(uint8_t number) {
  HostInterrupts& interrupts = Interrupts();
  const PcVector value = interrupts.vectors[number];
  if (PcInterruptHandler handler = HandlerOf(interrupts, value)) {
    const bool wereOn = interrupts.interruptsOn;
    interrupts.interruptsOn = false;
    handler();
    interrupts.interruptsOn = wereOn;  // IRET restores the flags
    return;
  }
  if (value != HostBiosVector(number))
    HostTraceEvent<HostTraceId::InterruptNotHandled>(number, value >> kSegmentShift,
                                                     value & kOffsetMask);
  BiosHardwareInterrupt(interrupts, number);
}

}  // namespace

HostInterrupts::HostInterrupts() {
  Reset();
}

// No device drives a line of a fresh machine.
void HostInterrupts::Reset() {
  cascade.Attach(&master, kCascadeLevel);
  cascade.SetLevel(false);
  for (uint8_t irq = 0; irq < kIrqCount; ++irq) {
    lines[irq].Attach(irq < kLevels ? &master : &slave, irq & kLevelMask);
    lines[irq].SetLevel(false);
  }
  ProgramBios(&master, kMasterVectors, kMasterIcw3, kMasterMask);
  ProgramBios(&slave, kSlaveVectors, kSlaveIcw3, kSlaveMask);
  interruptsOn = true;
  for (int i = 0; i < kVectorCount; ++i) vectors[i] = HostBiosVector(static_cast<uint8_t>(i));
  for (PcInterruptHandler& handler : handlers) handler = nullptr;
  for (HostSoftwareService& service : services) service = nullptr;
}

HostIrqLine* HostIrq(uint8_t irq) {
  HostInterrupts& interrupts = Interrupts();
  if (irq == kCascadeLevel) return &interrupts.lines[kBusIrq2];
  return &interrupts.lines[irq % HostInterrupts::kIrqCount];
}

PcVector HostBiosVector(uint8_t number) {
  return kBiosVectorBase + static_cast<PcVector>(number) * 4;
}

void HostDeliverInterrupts() {
  HostInterrupts& interrupts = Interrupts();
  uint8_t vector = 0;
  while (interrupts.interruptsOn && Acknowledge(interrupts, &vector)) RunVector(vector);
}

bool PcInterruptsOff() {
  HostInterrupts& interrupts = Interrupts();
  const bool wereOn = interrupts.interruptsOn;
  interrupts.interruptsOn = false;
  return wereOn;
}

void PcInterruptsRestore(bool wereOn) {
  Interrupts().interruptsOn = wereOn;
  if (wereOn) HostDeliverInterrupts();
}

PcVector PcGetVector(uint8_t number) {
  return Interrupts().vectors[number];
}

void PcSetVector(uint8_t number, PcVector vector) {
  Interrupts().vectors[number] = vector;
}

// The same handler keeps its entry; otherwise the first free one is taken. With every
// entry in use the result is 0, a vector that no caller installs knowingly.
PcVector PcMakeVector(PcInterruptHandler handler) {
  HostInterrupts& interrupts = Interrupts();
  int slot = HostInterrupts::kHandlerCount;
  for (int i = 0; i < HostInterrupts::kHandlerCount; ++i) {
    if (interrupts.handlers[i] == handler) {
      slot = i;
      break;
    }
    if (interrupts.handlers[i] == nullptr && slot == HostInterrupts::kHandlerCount) slot = i;
  }
  if (slot == HostInterrupts::kHandlerCount) return 0;
  interrupts.handlers[slot] = handler;
  return MadeVector(kMadeSegmentBase, slot, kMadeOffset);
}

PcVector HostMakeServiceVector(HostSoftwareService service) {
  HostInterrupts& interrupts = Interrupts();
  for (int i = 0; i < HostInterrupts::kServiceCount; ++i) {
    if (interrupts.services[i] == nullptr) interrupts.services[i] = service;
    if (interrupts.services[i] == service) return MadeVector(kServiceSegmentBase, i, 0);
  }
  return 0;
}

// Interrupt 14h goes through its vector, as on a PC: to a resident service where one is
// installed, else to the BIOS.
void PcInt14(PcRegisters* registers) {
  HostInterrupts& interrupts = Interrupts();
  const PcVector value = interrupts.vectors[kHostSerialVector];
  if (HostSoftwareService service = ServiceOf(interrupts, value)) {
    service(registers);
    return;
  }
  if (value != HostBiosVector(kHostSerialVector))
    HostTraceEvent<HostTraceId::SerialVectorNotServed>(value >> kSegmentShift, value & kOffsetMask);
  HostBiosInt14(registers);
}
