// UPROBE [file [mode]]: drives COM1's UART (3F8h, IRQ 4) through a fixed sequence of
// register accesses and interrupts and writes what it read to `file` (UPROBE.TXT), one
// step a line. Mode "local" leaves out the steps that need a partner on the line; mode
// "fault" divides by zero in the first interrupt handler, and the fault handler puts the
// UART, the 8259 mask and the vector back, reports "fault <kind>" (its number in PcFault)
// and ends with level 100 plus the kind.
// Built from this one source for the simulated PC and for DOS, so the two outputs can be
// compared line by line. The values are the datasheets' own, written as literals.
//
// The line partner (a TCP peer in DOSBox, a script on the simulated PC) takes part in three
// handshakes: the probe sends 52h ('R') until 47h ('G') arrives, then an interrupt-driven
// burst of 64 bytes 30h..6Fh; then 53h ('S'), after which the partner sends 100 bytes
// 00h..63h; then 4Fh ('O'), after which it sends the three bytes 31h 32h 33h, which
// overrun the receiver with its FIFO off.
#include "pc/cpu.h"
#include "pc/dos_process.h"
#include "pc/faults.h"
#include "pc/program.h"
#include "tests/dos/fixture_report.h"
#include "tests/dos/fixture_uart.h"

namespace {

using namespace FixtureReport;
using namespace FixtureUart;

constexpr uint8_t kDivisor38400 = 3;
constexpr uint8_t kMcrLoopAll = 0x1F;
constexpr uint8_t kMcrLoopNone = 0x10;
constexpr uint8_t kIerRda = 0x01;
constexpr uint8_t kIirNone = 0x01;
constexpr uint8_t kIirSourceMask = 0x0E;
constexpr uint8_t kIirThre = 0x02;
constexpr uint8_t kIirRda = 0x04;
constexpr uint8_t kIirTimeout = 0x0C;
constexpr uint8_t kFcrOn14Clear = 0xC7;
constexpr uint8_t kFcrOn8Clear = 0x87;
constexpr uint8_t kFifoDepth = 16;

constexpr uint8_t kFaultLevelBase = 100;

constexpr uint8_t kReady = 'R';
constexpr uint8_t kGo = 'G';
constexpr uint8_t kSendBurst = 'S';
constexpr uint8_t kSendOverrun = 'O';
constexpr uint8_t kTxFirst = 0x30;
constexpr uint8_t kTxCount = 64;
constexpr uint16_t kRxCount = 100;

// Bounds of every wait, in BIOS ticks.
constexpr uint32_t kHandshakeTicks = 10 * kTicksPerSecond;
constexpr uint32_t kResendTicks = kTicksPerSecond / 2;
constexpr uint32_t kBurstTicks = 5 * kTicksPerSecond;
constexpr uint32_t kSettleTicks = 3;

// A step that writes `value` to one register and shows what another reads afterwards.
void WriteThenRead(uint16_t writeOffset, uint8_t value, uint16_t readOffset) {
  Out(writeOffset, value);
  Hex(In(readOffset));
}

// What the interrupt handler saw.
volatile uint16_t irqCount;
volatile uint8_t firstIir;
volatile uint8_t txSent;
volatile uint16_t rxCount;
volatile uint16_t rxSum;
volatile uint16_t rdaCount;
volatile uint16_t timeoutCount;

bool faultInHandler;
volatile uint8_t zero;

void OnInterrupt() {
  if (faultInHandler) irqCount = static_cast<uint16_t>(irqCount / zero);
  ++irqCount;
  uint8_t iir = In(kIir);
  if (irqCount == 1) firstIir = iir;
  while ((iir & kIirNone) == 0) {
    uint8_t source = iir & kIirSourceMask;
    if (source == kIirThre) {
      if (txSent == kTxCount) {
        Out(kIer, 0);
      }
      for (uint8_t i = 0; i < kFifoDepth && txSent < kTxCount; ++i) {
        Out(kData, static_cast<uint8_t>(kTxFirst + txSent));
        txSent = static_cast<uint8_t>(txSent + 1);
      }
    } else if (source == kIirRda || source == kIirTimeout) {
      if (source == kIirRda) ++rdaCount;
      if (source == kIirTimeout) ++timeoutCount;
      while ((In(kLsr) & kLsrDr) != 0) {
        rxSum = static_cast<uint16_t>(rxSum + In(kData));
        ++rxCount;
      }
    } else {
      // Line or modem status: reading the register clears it.
      In(source == 0 ? kMsr : kLsr);
    }
    iir = In(kIir);
  }
  PcPortOut(kPicCommand, kEndOfInterrupt);
}

void ResetCounts() {
  bool wereOn = PcInterruptsOff();
  irqCount = 0;
  firstIir = 0;
  txSent = 0;
  rxCount = 0;
  rxSum = 0;
  rdaCount = 0;
  timeoutCount = 0;
  PcInterruptsRestore(wereOn);
}

// What the program found, put back at the end.
struct Saved {
  uint8_t ier, lcr, mcr, dll, dlm, picMask;
  PcVector vector;
};

Saved Save() {
  Saved saved;
  saved.ier = In(kIer);
  saved.lcr = In(kLcr);
  saved.mcr = In(kMcr);
  Out(kLcr, static_cast<uint8_t>(saved.lcr | kLcrDlab));
  saved.dll = In(kData);
  saved.dlm = In(kIer);
  Out(kLcr, saved.lcr);
  saved.picMask = PcPortIn(kPicMask);
  saved.vector = PcGetVector(kIrq4Vector);
  return saved;
}

void Restore(const Saved& saved) {
  bool wereOn = PcInterruptsOff();
  Out(kIer, 0);
  Out(kIir, 0);
  Out(kLcr, static_cast<uint8_t>(saved.lcr | kLcrDlab));
  Out(kData, saved.dll);
  Out(kIer, saved.dlm);
  Out(kLcr, saved.lcr);
  Out(kMcr, saved.mcr);
  Out(kIer, saved.ier);
  PcPortOut(kPicMask, saved.picMask);
  PcSetVector(kIrq4Vector, saved.vector);
  PcInterruptsRestore(wereOn);
}

void ShowStart() {
  Text("start ier/iir/lcr/mcr/lsr");
  Hex(In(kIer));
  Hex(In(kIir));
  Hex(In(kLcr));
  Hex(In(kMcr));
  Hex(In(kLsr));
  EndLine();
}

void ShowDivisor() {
  Text("divisor dll/dlm/lcr");
  Out(kLcr, kLcrDlab);
  WriteThenRead(kData, kDivisor38400, kData);
  WriteThenRead(kIer, 0, kIer);
  WriteThenRead(kLcr, kLcr8N1, kLcr);
  EndLine();
}

void ShowScratch() {
  constexpr uint8_t kPatterns[] = {0x55, 0xAA, 0x00, 0xFF, 0x5A};
  Text("scratch");
  for (uint8_t pattern : kPatterns) WriteThenRead(kScr, pattern, kScr);
  EndLine();
}

void ShowFifo() {
  // FCR writes (on and clear, trigger levels 4, 8 and 14, off, clear while off) and the
  // IIR that each leaves.
  constexpr uint8_t kWrites[] = {0x07, 0x47, 0x87, 0xC7, 0x00, 0x06, 0x01};
  Text("fcr->iir");
  for (uint8_t value : kWrites) WriteThenRead(kIir, value, kIir);
  Out(kIir, 0);
  EndLine();
}

void ShowIer() {
  In(kMsr);  // no modem-status interrupt pending from earlier line changes
  In(kLsr);
  constexpr uint8_t kWrites[] = {0x0F, 0xF0, 0x05, 0x00};
  Text("ier->ier/iir");
  for (uint8_t value : kWrites) {
    WriteThenRead(kIer, value, kIer);
    Hex(In(kIir));
  }
  EndLine();
}

void ShowThrePolled() {
  // THR empty is cleared by reading IIR and raised again by an IER write.
  bool wereOn = PcInterruptsOff();
  Text("thre iir/iir/iir-after-ier");
  Out(kIer, kIerThre);
  Hex(In(kIir));
  Hex(In(kIir));
  WriteThenRead(kIer, kIerThre, kIir);
  Out(kIer, 0);
  PcInterruptsRestore(wereOn);
  EndLine();
}

// The interrupt count once any interrupt due has had time to arrive (an emulator may take
// it a little after the port access that raised it).
uint16_t CountAfterSettling() {
  uint32_t start = PcBiosTicks();
  while (irqCount == 0 && !Elapsed(start, kSettleTicks)) {
  }
  return irqCount;
}

void ShowThreInterrupt() {
  // OUT2 gates the interrupt line: no interrupt with it off; one when it goes on with THR
  // empty pending, and one for an IER write that enables THR empty with OUT2 on.
  txSent = kTxCount;  // nothing to send: the handler turns THR empty off
  Text("thre-irq out2-off/out2-on/ier-write/iir");
  irqCount = 0;
  Out(kMcr, kMcrDtrRts);
  Out(kIer, kIerThre);
  Number(CountAfterSettling());
  Out(kMcr, kMcrDtrRtsOut2);
  Number(CountAfterSettling());
  Out(kIer, 0);
  irqCount = 0;
  Out(kIer, kIerThre);
  Number(CountAfterSettling());
  Hex(firstIir);
  Out(kIer, 0);
  EndLine();
}

bool WaitForByte(uint8_t wanted, uint32_t ticks) {
  uint32_t start = PcBiosTicks();
  while (!Elapsed(start, ticks)) {
    if ((In(kLsr) & kLsrDr) != 0 && In(kData) == wanted) return true;
  }
  return false;
}

bool Handshake() {
  Text("handshake");
  uint32_t start = PcBiosTicks();
  bool answered = false;
  while (!answered && !Elapsed(start, kHandshakeTicks)) {
    SendPolled(kReady, kSettleTicks);
    answered = WaitForByte(kGo, kResendTicks);
  }
  Text(answered ? " ok" : " no answer");
  EndLine();
  return answered;
}

void WaitForTransmitterEmpty() {
  uint32_t start = PcBiosTicks();
  while ((In(kLsr) & kLsrTemt) == 0 && !Elapsed(start, kSettleTicks)) {
  }
}

void ShowTransmitBurst() {
  ResetCounts();
  Out(kIir, kFcrOn14Clear);
  Out(kIer, kIerThre);
  uint32_t start = PcBiosTicks();
  while (irqCount == 0 || In(kIer) != 0) {
    if (Elapsed(start, kBurstTicks)) break;
  }
  WaitForTransmitterEmpty();
  Text("tx-burst bytes/irqs/first-iir/lsr");
  Number(txSent);
  Number(irqCount);
  Hex(firstIir);
  Hex(In(kLsr));
  EndLine();
}

void ShowReceiveBurst() {
  ResetCounts();
  Out(kIir, kFcrOn8Clear);
  Out(kIer, kIerRda);
  SendPolled(kSendBurst, kSettleTicks);
  uint32_t start = PcBiosTicks();
  while (rxCount < kRxCount && !Elapsed(start, kBurstTicks)) {
  }
  Out(kIer, 0);
  Text("rx-burst bytes/sum/rda/timeout/lsr");
  Number(rxCount);
  Number(rxSum);
  Number(rdaCount);
  Number(timeoutCount);
  Hex(In(kLsr));
  EndLine();
}

void ShowOverrun() {
  // FIFO off and nobody reading: the second and third byte overwrite the first.
  Out(kIir, 0);
  WaitForTransmitterEmpty();
  SendPolled(kSendOverrun, kSettleTicks);
  uint32_t start = PcBiosTicks();
  while ((In(kLsr) & kLsrDr) == 0 && !Elapsed(start, kBurstTicks)) {
  }
  Pause(kSettleTicks);
  Text("overrun lsr/lsr/rbr/lsr");
  Hex(In(kLsr));
  Hex(In(kLsr));
  Hex(In(kData));
  Hex(In(kLsr));
  EndLine();
}

void ShowModemStatus() {
  Text("msr/msr loop-all/msr loop-none/msr");
  Hex(In(kMsr));
  Hex(In(kMsr));
  Out(kMcr, kMcrLoopAll);
  Hex(In(kMsr));
  Hex(In(kMsr));
  Out(kMcr, kMcrLoopNone);
  Hex(In(kMsr));
  Hex(In(kMsr));
  Out(kMcr, kMcrDtrRts);
  In(kMsr);
  EndLine();
}

void ShowRestored(const Saved& before) {
  Restore(before);
  Saved after = Save();
  Text("restored ier/lcr/mcr/dll/dlm/mask/vector");
  Text(after.ier == before.ier ? " same" : " changed");
  Text(after.lcr == before.lcr ? " same" : " changed");
  Text(after.mcr == before.mcr ? " same" : " changed");
  Text(after.dll == before.dll ? " same" : " changed");
  Text(after.dlm == before.dlm ? " same" : " changed");
  Text(after.picMask == before.picMask ? " same" : " changed");
  Text(after.vector == before.vector ? " same" : " changed");
  EndLine();
}

Saved saved;

// The fault's kind is its number in PcFault; the level is 100 plus it.
void OnFault(PcFault kind) {
  const uint8_t number = static_cast<uint8_t>(kind);
  Restore(saved);
  Text("fault");
  Number(number);
  EndLine();
  Write("UPROBE.TXT");
  PcExit(static_cast<uint8_t>(kFaultLevelBase + number));
}

bool ModeIs(const char* wanted) {
  char mode[8];
  uint8_t length = PcArgText(2, mode, sizeof mode);
  uint8_t i = 0;
  while (i < length && wanted[i] == mode[i]) ++i;
  return i == length && wanted[i] == 0;
}

}  // namespace

void ProgramMain() {
  saved = Save();
  faultInHandler = ModeIs("fault");
  PcSetFaultHandler(OnFault);
  ShowStart();
  ShowDivisor();
  ShowScratch();
  ShowFifo();
  ShowIer();
  ShowThrePolled();

  bool wereOn = PcInterruptsOff();
  PcSetVector(kIrq4Vector, PcMakeVector(OnInterrupt));
  PcPortOut(kPicMask, static_cast<uint8_t>(PcPortIn(kPicMask) & ~kIrq4Bit));
  PcInterruptsRestore(wereOn);
  ShowThreInterrupt();
  if (!ModeIs("local") && Handshake()) {
    ShowTransmitBurst();
    ShowReceiveBurst();
    ShowOverrun();
  }
  ShowModemStatus();
  ShowRestored(saved);
  Write("UPROBE.TXT");
  PcExit(0);
}
