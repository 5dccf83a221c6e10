// The 8259A pair's wiring and acknowledge cycle, the CPU's interrupt flag and vectors, and
// what the BIOS's own handlers do with a hardware interrupt that no program took.
#include "pc/host/machine/interrupts.h"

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

bool IsVectorOf(const HostPic& pic, uint8_t number) {
  return static_cast<uint8_t>(number & ~kLevelMask) == pic.VectorOf(0);
}

bool InService(const HostPic& pic, uint8_t level) {
  return (pic.InService() & (1u << level)) != 0;
}

}  // namespace

// No device drives a line of a fresh machine.
HostInterrupts::HostInterrupts(HostTrace& trace)
    : master("PIC1", nullptr, trace), slave("PIC2", &cascade_, trace), trace_(trace) {
  cascade_.Attach(&master, kCascadeLevel);
  cascade_.SetLevel(false);
  for (uint8_t irq = 0; irq < kIrqCount; ++irq) {
    lines_[irq].Attach(irq < kLevels ? &master : &slave, irq & kLevelMask);
    lines_[irq].SetLevel(false);
  }
  ProgramBios(&master, kMasterVectors, kMasterIcw3, kMasterMask);
  ProgramBios(&slave, kSlaveVectors, kSlaveIcw3, kSlaveMask);
  for (int i = 0; i < kVectorCount; ++i) vectors_[i] = HostBiosVector(static_cast<uint8_t>(i));
}

HostIrqLine* HostInterrupts::Irq(uint8_t irq) {
  if (irq == kCascadeLevel) return &lines_[kBusIrq2];
  return &lines_[irq % kIrqCount];
}

// The CPU's INTA cycle while the first controller's INT is up: its request goes in
// service; on the cascade level the second controller gives its own vector. A request
// gone meanwhile gives the default IR7 of its controller.
bool HostInterrupts::Acknowledge(uint8_t* vector) {
  if (!master.Interrupting()) return false;
  const int level = master.Acknowledge();
  if (level < 0 || !master.IsCascade(static_cast<uint8_t>(level))) {
    *vector = master.VectorOf(LevelOrDefault(level));
    return true;
  }
  *vector = slave.VectorOf(LevelOrDefault(slave.Acknowledge()));
  return true;
}

PcInterruptHandler HostInterrupts::HandlerOf(PcVector value) const {
  const int index = MadeIndex(value, kMadeSegmentBase, kMadeOffset, kHandlerCount);
  return index >= 0 ? handlers_[index] : nullptr;
}

HostSoftwareService* HostInterrupts::ServiceOf(PcVector value) const {
  const int index = MadeIndex(value, kServiceSegmentBase, 0, kServiceCount);
  return index >= 0 ? services_[index] : nullptr;
}

// The BIOS's handler of a hardware interrupt: an end of interrupt for the level in
// service, so that the request does not wedge the controller (IRQ 9 goes on to 0Ah, the
// timer calls 1Ch first). A default IR7 has nothing in service at its controller and gets
// no end of interrupt there; the first controller's cascade level, in service for any
// vector of the second, is ended all the same.
void HostInterrupts::BiosHardwareInterrupt(uint8_t number) {
  if (number == kHostTimerVector && HandlerOf(vectors_[kHostUserTickVector]))
    RunVector(kHostUserTickVector);
  const uint8_t level = number & kLevelMask;
  if (IsVectorOf(slave, number)) {
    if (InService(slave, level)) slave.EndOfInterrupt();
    if (number == kIrq9Vector) {
      RunVector(kRedirectedIrq2Vector);
      return;
    }
    if (InService(master, kCascadeLevel)) master.EndOfInterrupt();
    return;
  }
  if (IsVectorOf(master, number) && InService(master, level)) master.EndOfInterrupt();
}

void HostInterrupts::RunVector(uint8_t number) {
  const PcVector value = vectors_[number];
  if (PcInterruptHandler handler = HandlerOf(value)) {
    const bool wereOn = interruptsOn_;
    interruptsOn_ = false;
    handler();
    interruptsOn_ = wereOn;  // IRET restores the flags
    return;
  }
  if (value != HostBiosVector(number))
    trace_.Event<HostTraceId::InterruptNotHandled>(number, value >> kSegmentShift,
                                                   value & kOffsetMask);
  BiosHardwareInterrupt(number);
}

void HostInterrupts::Deliver() {
  uint8_t vector = 0;
  while (interruptsOn_ && Acknowledge(&vector)) RunVector(vector);
}

bool HostInterrupts::Off() {
  const bool wereOn = interruptsOn_;
  interruptsOn_ = false;
  return wereOn;
}

void HostInterrupts::Restore(bool wereOn) {
  interruptsOn_ = wereOn;
  if (wereOn) Deliver();
}

// The same handler keeps its entry; otherwise the first free one is taken. With every
// entry in use the result is 0, a vector that no caller installs knowingly.
PcVector HostInterrupts::MakeVector(PcInterruptHandler handler) {
  int slot = kHandlerCount;
  for (int i = 0; i < kHandlerCount; ++i) {
    if (handlers_[i] == handler) {
      slot = i;
      break;
    }
    if (handlers_[i] == nullptr && slot == kHandlerCount) slot = i;
  }
  if (slot == kHandlerCount) return 0;
  handlers_[slot] = handler;
  return MadeVector(kMadeSegmentBase, slot, kMadeOffset);
}

PcVector HostInterrupts::MakeServiceVector(HostSoftwareService* service) {
  for (int i = 0; i < kServiceCount; ++i) {
    if (services_[i] == nullptr) services_[i] = service;
    if (services_[i] == service) return MadeVector(kServiceSegmentBase, i, 0);
  }
  return 0;
}

void HostInterrupts::Int14(PcRegisters* registers, HostSoftwareService& bios) {
  const PcVector value = vectors_[kHostSerialVector];
  if (HostSoftwareService* service = ServiceOf(value)) {
    service->Call(registers);
    return;
  }
  if (value != HostBiosVector(kHostSerialVector))
    trace_.Event<HostTraceId::SerialVectorNotServed>(value >> kSegmentShift, value & kOffsetMask);
  bios.Call(registers);
}
