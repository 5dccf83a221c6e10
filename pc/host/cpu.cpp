// The CPU's interrupt flag and vector table, interrupt delivery, the timed devices and the
// release of the time slice.
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bios_ticks.h"
#include "console_output.h"
#include "host_bus.h"
#include "host_clock.h"

namespace {

constexpr int kVectorCount = 256;
// The BIOS's own handlers sit at F000:E000 and up, four bytes apart.
constexpr PcVector kBiosVectorBase = 0xF000E000;
// Vectors made from handlers: segment 2000h plus the handler's index, offset 0010h.
constexpr uint32_t kMadeSegmentBase = 0x2000;
constexpr uint32_t kMadeOffset = 0x0010;

struct Cpu {
  bool interruptsOn = true;
  bool delivering = false;
  PcVector vectors[kVectorCount];
  HostInterruptController* controller = nullptr;
  std::vector<HostTimedDevice*> timed;
  HostInt14Service int14 = nullptr;
};

Cpu& TheCpu() {
  static Cpu cpu = [] {
    Cpu fresh;
    for (int i = 0; i < kVectorCount; ++i)
      fresh.vectors[i] = kBiosVectorBase + static_cast<PcVector>(i) * 4;
    return fresh;
  }();
  return cpu;
}

std::vector<PcInterruptHandler>& Handlers() {
  static std::vector<PcInterruptHandler> handlers;
  return handlers;
}

PcInterruptHandler HandlerOf(PcVector value) {
  if ((value & 0xFFFF) != kMadeOffset) return nullptr;
  const uint32_t segment = value >> 16;
  const std::vector<PcInterruptHandler>& handlers = Handlers();
  if (segment < kMadeSegmentBase || segment - kMadeSegmentBase >= handlers.size()) return nullptr;
  return handlers[segment - kMadeSegmentBase];
}

uint64_t NextEventNanos() {
  uint64_t next = HostBiosNextTickNanos();
  for (HostTimedDevice* device : TheCpu().timed) next = std::min(next, device->NextEventNanos());
  return next;
}

}  // namespace

bool PcInterruptsOff() {
  Cpu& cpu = TheCpu();
  const bool wereOn = cpu.interruptsOn;
  cpu.interruptsOn = false;
  return wereOn;
}

void PcInterruptsRestore(bool wereOn) {
  TheCpu().interruptsOn = wereOn;
  if (wereOn) HostDeliverInterrupts();
}

PcVector PcGetVector(uint8_t number) {
  return TheCpu().vectors[number];
}

void PcSetVector(uint8_t number, PcVector vector) {
  TheCpu().vectors[number] = vector;
}

PcVector PcMakeVector(PcInterruptHandler handler) {
  std::vector<PcInterruptHandler>& handlers = Handlers();
  auto found = std::find(handlers.begin(), handlers.end(), handler);
  const uint32_t index = static_cast<uint32_t>(found - handlers.begin());
  if (found == handlers.end()) handlers.push_back(handler);
  return ((kMadeSegmentBase + index) << 16) | kMadeOffset;
}

bool HostRunVector(PcVector value) {
  const PcInterruptHandler handler = HandlerOf(value);
  if (handler == nullptr) return false;
  Cpu& cpu = TheCpu();
  const bool wereOn = cpu.interruptsOn;
  cpu.interruptsOn = false;
  handler();
  cpu.interruptsOn = wereOn;  // IRET restores the flags
  return true;
}

void HostDeliverInterrupts() {
  Cpu& cpu = TheCpu();
  if (cpu.controller == nullptr || cpu.delivering) return;
  cpu.delivering = true;
  uint8_t vector = 0;
  while (cpu.interruptsOn && cpu.controller->TakeInterrupt(&vector))
    HostRunVector(cpu.vectors[vector]);
  cpu.delivering = false;
}

void HostSetInterruptController(HostInterruptController* controller) {
  TheCpu().controller = controller;
}

void HostAddTimedDevice(HostTimedDevice* device) {
  TheCpu().timed.push_back(device);
}

void HostRemoveTimedDevice(HostTimedDevice* device) {
  std::vector<HostTimedDevice*>& timed = TheCpu().timed;
  timed.erase(std::remove(timed.begin(), timed.end(), device), timed.end());
}

void HostSetInt14Service(HostInt14Service service) {
  TheCpu().int14 = service;
}

void HostMachineCatchUp() {
  const uint64_t now = HostClockNanos();
  for (HostTimedDevice* device : TheCpu().timed) device->RunUntil(now);
  HostDeliverInterrupts();
}

void PcInt14(PcRegisters* registers) {
  if (TheCpu().int14 != nullptr) {
    TheCpu().int14(registers);
    return;
  }
  registers->ax = 0;  // no driver answers
}

// In virtual time the machine moves on to its next event (a device's, or else the next
// timer tick), so that waiting loops make progress; in real time the host gets the rest
// of the slice.
void PcReleaseTimeSlice() {
  ConsoleOutputIdle();
  if (HostClockIsVirtual()) {
    const uint64_t now = HostClockNanos();
    const uint64_t next = NextEventNanos();
    if (next > now) HostClockAdvance(next - now);
  } else {
    sched_yield();
  }
  HostMachineCatchUp();
}

void PcHostMachineReset() {
  Cpu& cpu = TheCpu();
  cpu.interruptsOn = true;
  cpu.delivering = false;
  for (int i = 0; i < kVectorCount; ++i)
    cpu.vectors[i] = kBiosVectorBase + static_cast<PcVector>(i) * 4;
  cpu.controller = nullptr;
  cpu.timed.clear();
  cpu.int14 = nullptr;
  HostBusReset();
}
