// VXFOSSIL.COM: a small resident FOSSIL for the DOSBox tests, which have none. It hooks
// interrupt 14h and the UART interrupts of COM1..COM4 and serves the functions that the
// door kit calls (00h, 01h, 03h..06h, 08h..0Bh, 0Fh, 1Bh) from buffers of its own, filled
// and emptied by the UART interrupts. A test fixture, not part of the product.
#include <stddef.h>
#include <stdint.h>

#include "comm/uart_registers.h"
#include "pc/dos/far_memory.h"
#include "pc/dos/port_io.h"
#include "pc/host/devices/fossil_registers.h"

extern "C" {
// The caller's registers, stored and reloaded by the interrupt 14h entry.
uint16_t FossilAx, FossilBx, FossilCx, FossilDx, FossilDi, FossilEs;
// Where interrupt 14h went before (offset, segment), for the ports that are not ours.
uint16_t FossilOldInt14[2];
void FossilEntry();
void FossilIrq3Entry();
void FossilIrq4Entry();
extern char __resident_end[];
uint16_t FossilInstall();
void FossilService();
void FossilIrq(uint32_t irq);
}

namespace {

// The FOSSIL interface as this FOSSIL serves it, not as the driver under test calls it.
namespace Function = host_fossil::Function;
namespace Info = host_fossil::Info;
namespace FossilStatus = host_fossil::Status;

constexpr uint8_t kDriverRevision = 1;
constexpr uint8_t kScreenWidth = 80;
constexpr uint8_t kScreenHeight = 25;

// The bits the chips' header has no name for.
constexpr uint8_t kLsrOverrun = 0x02;
constexpr uint8_t kAbsent = 0xFF;  // a port that is not there reads FFh
constexpr uint8_t kFirstIrqVector = 0x08;
constexpr uint8_t kSerialVector = 0x14;
constexpr uint8_t kFifoBurst = 16;  // bytes a 16550A's transmit FIFO takes when empty
constexpr uint8_t kMaxIrqPasses = 64;

constexpr uint16_t kInSize = 2048;
constexpr uint16_t kOutSize = 2048;
// CTS/RTS flow control holds the caller back with RTS when the input is this full.
constexpr uint16_t kInHoldMark = kInSize - 256;

template <uint16_t Size>
struct Ring {
  uint8_t data[Size];
  uint16_t head, tail, count;
  bool Full() const { return count == Size; }
  void Put(uint8_t value) {
    data[head] = value;
    head = static_cast<uint16_t>((head + 1) % Size);
    ++count;
  }
  uint8_t Take() {
    uint8_t value = data[tail];
    tail = static_cast<uint16_t>((tail + 1) % Size);
    --count;
    return value;
  }
  void Clear() { head = tail = count = 0; }
};

struct FossilPort {
  bool active;
  bool ctsFlow;
  bool rtsHeld;
  bool overrun;
  uint8_t msr;
  Ring<kInSize> in;
  Ring<kOutSize> out;
};

constexpr uint8_t kPortCount = 4;
constexpr uint16_t kPortBase[kPortCount] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr uint8_t kPortIrq[kPortCount] = {4, 3, 4, 3};
constexpr char kName[] = "VXFOSSIL test FOSSIL";

FossilPort ports[kPortCount];
uint32_t oldIrqVector[8];
bool irqHooked[8];

uint8_t In(uint8_t port, UartRegister reg) {
  return DosInByte(UartPort(kPortBase[port], reg));
}
void Out(uint8_t port, UartRegister reg, uint8_t value) {
  DosOutByte(UartPort(kPortBase[port], reg), value);
}

// The line status. Reading it clears the overrun bit, which the port keeps until 03h
// reports it.
uint8_t ReadLineStatus(uint8_t port) {
  const uint8_t lsr = In(port, UartRegister::LineStatus);
  if ((lsr & kLsrOverrun) != 0) ports[port].overrun = true;
  return lsr;
}

bool InterruptsOff() {
  uint32_t flags;
  asm volatile("pushfl\n\tpopl %0\n\tcli" : "=r"(flags) : : "memory");
  return (flags & 0x0200) != 0;
}
void InterruptsRestore(bool wereOn) {
  if (wereOn) asm volatile("sti" : : : "memory");
}
void InterruptsOn() {
  asm volatile("sti" : : : "memory");
}

uint16_t CodeSegment() {
  uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  return cs;
}

uint32_t GetVector(uint8_t number) {
  uint16_t at = static_cast<uint16_t>(number * 4);
  return (static_cast<uint32_t>(FarPeek16(0, static_cast<uint16_t>(at + 2))) << 16) |
         FarPeek16(0, at);
}
void SetVector(uint8_t number, uint32_t vector) {
  uint16_t at = static_cast<uint16_t>(number * 4);
  bool wereOn = InterruptsOff();
  FarPoke16(0, at, static_cast<uint16_t>(vector));
  FarPoke16(0, static_cast<uint16_t>(at + 2), static_cast<uint16_t>(vector >> 16));
  InterruptsRestore(wereOn);
}
uint32_t OwnVector(void (*entry)()) {
  return (static_cast<uint32_t>(CodeSegment()) << 16) |
         static_cast<uint16_t>(reinterpret_cast<uintptr_t>(entry));
}

bool SendAllowed(uint8_t port) {
  const FossilPort& p = ports[port];
  return !p.ctsFlow || (p.msr & Msr::Cts) != 0;
}

// Puts queued bytes into the UART while it has room; from the foreground with
// interrupts off, and from the THR-empty interrupt.
void SendQueued(uint8_t port, uint8_t room) {
  FossilPort& p = ports[port];
  while (room > 0 && p.out.count > 0 && SendAllowed(port)) {
    Out(port, UartRegister::Data, p.out.Take());
    --room;
  }
}

// Reads the modem status. The read also clears a modem-status interrupt that is on its
// way, so whatever that interrupt would do (send again once CTS is back) is done here;
// with interrupts off.
void ReadModemStatus(uint8_t port) {
  ports[port].msr = In(port, UartRegister::ModemStatus);
  if ((ReadLineStatus(port) & Lsr::ThrEmpty) != 0) SendQueued(port, 1);
}

void Kick(uint8_t port) {
  bool wereOn = InterruptsOff();
  if ((ReadLineStatus(port) & Lsr::ThrEmpty) != 0) SendQueued(port, 1);
  InterruptsRestore(wereOn);
}

void Receive(uint8_t port) {
  FossilPort& p = ports[port];
  while ((ReadLineStatus(port) & Lsr::DataReady) != 0) {
    uint8_t value = In(port, UartRegister::Data);
    if (p.in.Full()) {
      p.overrun = true;
    } else {
      p.in.Put(value);
    }
    if (p.ctsFlow && !p.rtsHeld && p.in.count >= kInHoldMark) {
      p.rtsHeld = true;
      Out(port, UartRegister::ModemControl,
          static_cast<uint8_t>(In(port, UartRegister::ModemControl) & ~Mcr::Rts));
    }
  }
}

void ReleaseRts(uint8_t port) {
  FossilPort& p = ports[port];
  if (!p.rtsHeld) return;
  p.rtsHeld = false;
  Out(port, UartRegister::ModemControl,
      static_cast<uint8_t>(In(port, UartRegister::ModemControl) | Mcr::Rts));
}

// Services one pending condition of the port; false when it has none.
bool ServiceOne(uint8_t port) {
  uint8_t iir = In(port, UartRegister::InterruptId);
  if ((iir & Iir::NothingPending) != 0) return false;
  switch (iir & Iir::SourceMask) {
    case Iir::LineStatus:
      ReadLineStatus(port);
      break;
    case Iir::ReceivedData:
      Receive(port);
      break;
    case Iir::ThrEmpty:
      SendQueued(port, (iir & Iir::FifoMask) == Iir::FifoWorking ? kFifoBurst : 1);
      break;
    case Iir::ModemStatus:
      ReadModemStatus(port);
      break;
  }
  return true;
}

uint8_t RateCode(uint8_t port) {
  bool wereOn = InterruptsOff();
  uint8_t lcr = In(port, UartRegister::LineControl);
  Out(port, UartRegister::LineControl, static_cast<uint8_t>(lcr | Lcr::DivisorLatch));
  uint16_t divisor = static_cast<uint16_t>(In(port, UartRegister::Data) |
                                           (In(port, UartRegister::InterruptEnable) << 8));
  Out(port, UartRegister::LineControl, lcr);
  InterruptsRestore(wereOn);
  uint32_t rate = divisor == 0 ? 0 : static_cast<uint32_t>(kUartBaudClock) / divisor;
  // LCR's word length, stop bits and parity are the rate byte's line format.
  return host_fossil::RateByte(rate, lcr);
}

void SetRate(uint8_t port, uint8_t setting) {
  uint16_t divisor = static_cast<uint16_t>(static_cast<uint32_t>(kUartBaudClock) /
                                           host_fossil::RateOfCode(setting));
  bool wereOn = InterruptsOff();
  Out(port, UartRegister::LineControl, Lcr::DivisorLatch);
  Out(port, UartRegister::Data, static_cast<uint8_t>(divisor));
  Out(port, UartRegister::InterruptEnable, static_cast<uint8_t>(divisor >> 8));
  Out(port, UartRegister::LineControl,
      static_cast<uint8_t>(setting & host_fossil::kLineFormatMask));
  InterruptsRestore(wereOn);
}

// 03h's AX. The UART is read first, so that an overrun it reports now is in this answer.
uint16_t StatusWord(uint8_t port) {
  FossilPort& p = ports[port];
  bool wereOn = InterruptsOff();
  ReadModemStatus(port);  // may send: the line status after it
  const uint8_t lsr = ReadLineStatus(port);
  uint8_t ah = 0;
  if (p.in.count > 0) ah |= FossilStatus::InputReady;
  if (p.overrun) ah |= FossilStatus::InputOverrun;
  p.overrun = false;
  if (!p.out.Full()) ah |= FossilStatus::OutputRoom;
  if (p.out.count == 0 && (lsr & Lsr::TransmitterEmpty) != 0) ah |= FossilStatus::OutputEmpty;
  const uint8_t al =
      static_cast<uint8_t>((p.msr & FossilStatus::ModemLines) | FossilStatus::AlwaysSet);
  InterruptsRestore(wereOn);
  return static_cast<uint16_t>((ah << 8) | al);
}

bool Enqueue(uint8_t port, uint8_t value) {
  FossilPort& p = ports[port];
  bool wereOn = InterruptsOff();
  bool taken = !p.out.Full();
  if (taken) p.out.Put(value);
  InterruptsRestore(wereOn);
  if (taken) Kick(port);
  return taken;
}

// Points the IRQ's vector at our entry, once. The PIC is left as it is: Initialise unmasks
// the IRQ only after the port's interrupts are on, so none arrives without a handler.
void HookIrq(uint8_t irq) {
  if (irqHooked[irq]) return;
  irqHooked[irq] = true;
  uint8_t vector = static_cast<uint8_t>(kFirstIrqVector + irq);
  oldIrqVector[irq] = GetVector(vector);
  SetVector(vector, OwnVector(irq == 3 ? FossilIrq3Entry : FossilIrq4Entry));
}

// Masks the IRQ and gives its vector back once no active port uses it; the ports are
// already quiet at the UART.
void UnhookIrq(uint8_t irq) {
  for (uint8_t port = 0; port < kPortCount; ++port) {
    if (ports[port].active && kPortIrq[port] == irq) return;
  }
  if (!irqHooked[irq]) return;
  irqHooked[irq] = false;
  bool wereOn = InterruptsOff();
  DosOutByte(Pic::FirstMask, static_cast<uint8_t>(DosInByte(Pic::FirstMask) | (1 << irq)));
  InterruptsRestore(wereOn);
  SetVector(static_cast<uint8_t>(kFirstIrqVector + irq), oldIrqVector[irq]);
}

bool Initialise(uint8_t port) {
  if (In(port, UartRegister::LineStatus) == kAbsent) return false;
  FossilPort& p = ports[port];
  const uint8_t irq = kPortIrq[port];
  HookIrq(irq);
  bool wereOn = InterruptsOff();
  if (!p.active) {
    p.in.Clear();
    p.out.Clear();
    p.ctsFlow = false;
    p.rtsHeld = false;
    p.overrun = false;
  }
  p.active = true;
  Out(port, UartRegister::ModemControl,
      static_cast<uint8_t>(In(port, UartRegister::ModemControl) | Mcr::Dtr | Mcr::Rts | Mcr::Out2));
  In(port, UartRegister::LineStatus);
  p.msr = In(port, UartRegister::ModemStatus);
  In(port, UartRegister::InterruptId);
  Out(port, UartRegister::InterruptEnable, Ier::Sending);
  DosOutByte(Pic::FirstMask, static_cast<uint8_t>(DosInByte(Pic::FirstMask) & ~(1 << irq)));
  InterruptsRestore(wereOn);
  Kick(port);
  return true;
}

void Deinitialise(uint8_t port) {
  FossilPort& p = ports[port];
  if (!p.active) return;
  bool wereOn = InterruptsOff();
  Out(port, UartRegister::InterruptEnable, 0);
  Out(port, UartRegister::ModemControl,
      static_cast<uint8_t>(In(port, UartRegister::ModemControl) & ~Mcr::Out2));
  p.active = false;
  InterruptsRestore(wereOn);
  UnhookIrq(kPortIrq[port]);
}

void PutInfo8(uint16_t offset, uint8_t value) {
  if (offset < FossilCx) FarPoke8(FossilEs, static_cast<uint16_t>(FossilDi + offset), value);
}
void PutInfo16(uint16_t offset, uint16_t value) {
  PutInfo8(offset, static_cast<uint8_t>(value));
  PutInfo8(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void DriverInfo(uint8_t port) {
  const FossilPort& p = ports[port];
  PutInfo16(Info::Size, Info::Bytes);
  PutInfo8(Info::Revision, host_fossil::kRevision);
  PutInfo8(Info::DriverRevision, kDriverRevision);
  PutInfo16(Info::Name, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(kName)));
  PutInfo16(Info::Name + 2, CodeSegment());
  PutInfo16(Info::InSize, kInSize);
  PutInfo16(Info::InFree, static_cast<uint16_t>(kInSize - p.in.count));
  PutInfo16(Info::OutSize, kOutSize);
  PutInfo16(Info::OutFree, static_cast<uint16_t>(kOutSize - p.out.count));
  PutInfo8(Info::ScreenWidth, kScreenWidth);
  PutInfo8(Info::ScreenHeight, kScreenHeight);
  PutInfo8(Info::Rate, RateCode(port));
  FossilAx = FossilCx < Info::Bytes ? FossilCx : Info::Bytes;
}

void WriteText(const char* text) {
  uint16_t length = 0;
  while (text[length] != 0) ++length;
  uint16_t ax = 0x4000;  // int 21h AH=40h: write to a handle
  uint16_t bx = 1;       // standard output
  asm volatile("int $0x21"
               : "+a"(ax)
               : "b"(bx), "c"(length), "d"(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text)))
               : "memory", "cc");
}

}  // namespace

void FossilService() {
  InterruptsOn();
  const uint8_t function = static_cast<uint8_t>(FossilAx >> 8);
  const uint8_t al = static_cast<uint8_t>(FossilAx);
  const uint8_t port = static_cast<uint8_t>(FossilDx);
  if (function != Function::Initialise && !ports[port].active) {
    // A port that was never initialised: its status says nothing is there.
    if (function == Function::Status || function == Function::TransmitWait) FossilAx = 0;
    if (function == Function::TransmitNoWait) FossilAx = 0;
    return;
  }
  FossilPort& p = ports[port];
  switch (function) {
    case Function::SetRate:
      SetRate(port, al);
      FossilAx = StatusWord(port);
      break;
    case Function::TransmitWait:
      while (!Enqueue(port, al)) {
      }
      FossilAx = StatusWord(port);
      break;
    case Function::Status:
      FossilAx = StatusWord(port);
      break;
    case Function::Initialise:
      if (Initialise(port)) {
        FossilAx = host_fossil::kSignature;
        FossilBx = static_cast<uint16_t>((host_fossil::kRevision << 8) | Function::Highest);
      }
      break;
    case Function::Deinitialise:
      Deinitialise(port);
      break;
    case Function::SetDtr: {
      bool wereOn = InterruptsOff();
      uint8_t mcr = In(port, UartRegister::ModemControl);
      Out(port, UartRegister::ModemControl,
          static_cast<uint8_t>(al != 0 ? (mcr | Mcr::Dtr) : (mcr & ~Mcr::Dtr)));
      InterruptsRestore(wereOn);
      break;
    }
    case Function::FlushOutput:
      while (p.out.count > 0 || (ReadLineStatus(port) & Lsr::TransmitterEmpty) == 0) Kick(port);
      break;
    case Function::PurgeOutput: {
      bool wereOn = InterruptsOff();
      p.out.Clear();
      InterruptsRestore(wereOn);
      break;
    }
    case Function::PurgeInput: {
      bool wereOn = InterruptsOff();
      p.in.Clear();
      p.overrun = false;
      ReleaseRts(port);
      InterruptsRestore(wereOn);
      break;
    }
    case Function::TransmitNoWait:
      FossilAx = Enqueue(port, al) ? 1 : 0;
      break;
    case Function::FlowControl:
      p.ctsFlow = (al & host_fossil::Flow::CtsRts) != 0;
      if (!p.ctsFlow) ReleaseRts(port);
      Kick(port);
      break;
    case Function::DriverInfo:
      DriverInfo(port);
      break;
    default:
      break;  // not served: the registers come back as they went in
  }
}

void FossilIrq(uint32_t irq) {
  for (uint8_t pass = 0; pass < kMaxIrqPasses; ++pass) {
    bool any = false;
    for (uint8_t port = 0; port < kPortCount; ++port) {
      if (ports[port].active && kPortIrq[port] == irq && ServiceOne(port)) any = true;
    }
    if (!any) break;
  }
  DosOutByte(Pic::FirstCommand, Pic::EndOfInterrupt);
}

uint16_t FossilInstall() {
  uint32_t current = GetVector(kSerialVector);
  uint16_t segment = static_cast<uint16_t>(current >> 16);
  uint16_t offset = static_cast<uint16_t>(current);
  if (FarPeek16(segment, static_cast<uint16_t>(offset + host_fossil::kSignatureOffset)) ==
      host_fossil::kSignature) {
    WriteText("VXFOSSIL: a FOSSIL is already loaded\r\n");
    return 0;
  }
  FossilOldInt14[0] = offset;
  FossilOldInt14[1] = segment;
  SetVector(kSerialVector, OwnVector(FossilEntry));
  WriteText("VXFOSSIL test FOSSIL on COM1-COM4 installed\r\n");
  return static_cast<uint16_t>((reinterpret_cast<uintptr_t>(__resident_end) + 15) / 16);
}
