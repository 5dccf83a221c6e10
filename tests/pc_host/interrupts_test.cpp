// The 8259A pair through the bus with the datasheet's command words, and interrupt
// delivery: priorities, masking, end of interrupt, cascade, nesting, the BIOS's own
// vectors, delivery when the clock moves, and interrupt 14h through its vector.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/cpu.h"
#include "pc/delay.h"
#include "pc/host/machine/clock.h"
#include "pc/host/machine/interrupts.h"
#include "pc/host/machine/scheduler.h"
#include "program_run.h"
#include "tests/support/test_machine.h"

namespace {

std::vector<std::string> events;

// The machine of the running test, for the handlers below, which have no object.
TestMachine* machine = nullptr;
HostMachine& Pc() {
  return **machine;
}

void Note(const std::string& event) {
  events.push_back(event);
}

// A new request on `irq`: its line falls and rises again, and stays high (an edge-triggered
// request must stay up until its acknowledge).
void Edge(uint8_t irq) {
  Pc().interrupts.Irq(irq)->SetLevel(false);
  Pc().interrupts.Irq(irq)->SetLevel(true);
}

// OCW3 0Ah selects IRR, 0Bh ISR, for the next read of the command port.
uint8_t ReadIrr(uint16_t command) {
  PcPortOut(command, 0x0A);
  return PcPortIn(command);
}

uint8_t ReadIsr(uint16_t command) {
  PcPortOut(command, 0x0B);
  return PcPortIn(command);
}

std::string Hex(uint8_t value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// A handler per IRQ that notes "<irq> isr=<ISR of the first controller>" and ends the
// interrupt (non-specific EOI, 20h to port 20h).
template <int Irq>
void EndingHandler() {
  Note(std::to_string(Irq) + " isr=" + Hex(ReadIsr(0x20)));
  PcPortOut(0x20, 0x20);
}

class InterruptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine = &machine_;
    events.clear();
  }
  void TearDown() override { machine = nullptr; }

  TestMachine machine_;
};

TEST_F(InterruptsTest, ControllersStartAsTheBiosLeavesThem) {
  EXPECT_EQ(PcPortIn(0x21), 0xF8);
  EXPECT_EQ(PcPortIn(0xA1), 0xFF);
  EXPECT_EQ(ReadIrr(0x20), 0x00);
  EXPECT_EQ(ReadIsr(0x20), 0x00);
  EXPECT_EQ(ReadIrr(0xA0), 0x00);
  EXPECT_EQ(ReadIsr(0xA0), 0x00);
  EXPECT_TRUE(PcInterruptsOff());
  PcInterruptsRestore(true);
  EXPECT_EQ(PcGetVector(0x0C), 0xF000E030u);
}

TEST_F(InterruptsTest, FixedPriorityMaskedRequestsWaitInIrr) {
  PcSetVector(0x0B, PcMakeVector(EndingHandler<3>));
  PcSetVector(0x0C, PcMakeVector(EndingHandler<4>));
  PcSetVector(0x0D, PcMakeVector(EndingHandler<5>));
  PcSetVector(0x0E, PcMakeVector(EndingHandler<6>));
  PcPortOut(0x21, 0xC0);  // IRQ 3, 4, 5 unmasked; 6 and 7 masked
  const bool wereOn = PcInterruptsOff();
  Edge(5);
  Edge(6);
  Edge(3);
  Edge(4);
  EXPECT_EQ(ReadIrr(0x20), 0x78);
  PcInterruptsRestore(wereOn);
  EXPECT_EQ(events, (std::vector<std::string>{"3 isr=08", "4 isr=10", "5 isr=20"}));
  EXPECT_EQ(ReadIrr(0x20), 0x40);  // IRQ 6 still latched behind its mask
  EXPECT_EQ(ReadIsr(0x20), 0x00);
  events.clear();
  PcPortOut(0x21, 0x80);  // unmasking takes it at once
  EXPECT_EQ(events, (std::vector<std::string>{"6 isr=40"}));
  EXPECT_EQ(ReadIrr(0x20), 0x00);
}

// IRQ 4's handler that does not end its interrupt.
void KeepingHandler() {
  Note("4 kept");
}

TEST_F(InterruptsTest, AnInterruptInServiceHoldsBackItsLevelAndLowerUntilItsEoi) {
  PcSetVector(0x0B, PcMakeVector(EndingHandler<3>));
  PcSetVector(0x0C, PcMakeVector(KeepingHandler));
  PcSetVector(0x0D, PcMakeVector(EndingHandler<5>));
  PcPortOut(0x21, 0xC0);
  Edge(4);
  PcPortIn(0x80);
  EXPECT_EQ(ReadIsr(0x20), 0x10);
  Edge(5);
  Edge(4);
  PcPortIn(0x80);
  EXPECT_EQ(events, (std::vector<std::string>{"4 kept"}));
  Edge(3);  // above the level in service: taken
  PcPortIn(0x80);
  EXPECT_EQ(events, (std::vector<std::string>{"4 kept", "3 isr=18"}));
  PcPortOut(0x20, 0x20);  // ends IRQ 4; then 4 (latched again) comes before 5
  EXPECT_EQ(events, (std::vector<std::string>{"4 kept", "3 isr=18", "4 kept"}));
  PcPortOut(0x20, 0x20);
  EXPECT_EQ(events.back(), "5 isr=20");
  EXPECT_EQ(ReadIsr(0x20), 0x00);
}

void CascadedHandler() {
  Note("12 isr1=" + Hex(ReadIsr(0x20)) + " isr2=" + Hex(ReadIsr(0xA0)));
  PcPortOut(0xA0, 0x20);
  PcPortOut(0x20, 0x20);
}

TEST_F(InterruptsTest, TheSecondControllerComesThroughIrq2WithItsOwnVector) {
  PcSetVector(0x74, PcMakeVector(CascadedHandler));
  Edge(12);
  PcPortIn(0x80);
  EXPECT_TRUE(events.empty());  // masked at A1h as after a BIOS
  EXPECT_EQ(ReadIrr(0xA0), 0x10);
  PcPortOut(0xA1, 0xEF);
  EXPECT_EQ(events, (std::vector<std::string>{"12 isr1=04 isr2=10"}));
  EXPECT_EQ(ReadIsr(0x20), 0x00);
  EXPECT_EQ(ReadIsr(0xA0), 0x00);
}

TEST_F(InterruptsTest, RequestsOnTheBiossOwnVectorsAreEnded) {
  PcPortOut(0x21, 0xE0);
  PcPortOut(0xA1, 0x00);
  Edge(4);
  Edge(12);
  Edge(15);
  PcPortIn(0x80);
  EXPECT_EQ(ReadIsr(0x20), 0x00);
  EXPECT_EQ(ReadIsr(0xA0), 0x00);
  EXPECT_EQ(ReadIrr(0x20), 0x00);
  EXPECT_EQ(ReadIrr(0xA0), 0x00);
  // The bus's IRQ 2 is IRQ 9, which the BIOS ends on the second controller and passes on
  // to interrupt 0Ah, the program's IRQ 2 handler.
  PcSetVector(0x0A, PcMakeVector(EndingHandler<2>));
  Edge(2);
  PcPortIn(0x80);
  EXPECT_EQ(events, (std::vector<std::string>{"2 isr=04"}));
  EXPECT_EQ(ReadIsr(0x20), 0x00);
  EXPECT_EQ(ReadIsr(0xA0), 0x00);
}

void Nested3() {
  Note("3");
  PcPortOut(0x20, 0x20);
}

void Nesting4() {
  Note("4 in");
  Edge(3);
  Edge(5);
  PcInterruptsRestore(true);  // STI: IRQ 3 is above the level in service, 5 is not
  Note("4 eoi");
  PcPortOut(0x20, 0x20);
  Note("4 out");
}

void Nested5() {
  Note("5");
  PcPortOut(0x20, 0x20);
}

TEST_F(InterruptsTest, AHandlerThatTurnsInterruptsOnIsInterruptedByHigherLevelsOnly) {
  PcSetVector(0x0B, PcMakeVector(Nested3));
  PcSetVector(0x0C, PcMakeVector(Nesting4));
  PcSetVector(0x0D, PcMakeVector(Nested5));
  PcPortOut(0x21, 0xC0);
  Edge(4);
  PcPortIn(0x80);
  EXPECT_EQ(events, (std::vector<std::string>{"4 in", "3", "4 eoi", "5", "4 out"}));
}

TEST_F(InterruptsTest, InitialisationWordsSetTheVectorsAndPollReadsTheRequest) {
  PcSetVector(0x54, PcMakeVector(EndingHandler<4>));
  const bool wereOn = PcInterruptsOff();
  PcPortOut(0x20, 0x11);            // ICW1: edge, cascade, ICW4
  PcPortOut(0x21, 0x50);            // ICW2: vectors 50h-57h
  PcPortOut(0x21, 0x04);            // ICW3: slave on IR2
  PcPortOut(0x21, 0x01);            // ICW4: 8086 mode
  EXPECT_EQ(PcPortIn(0x21), 0x00);  // ICW1 cleared the mask
  PcPortOut(0x21, 0xEF);
  Edge(4);
  PcPortOut(0x20, 0x0C);  // OCW3: poll
  EXPECT_EQ(PcPortIn(0x20), 0x84);
  EXPECT_EQ(ReadIsr(0x20), 0x10);
  PcPortOut(0x20, 0x64);  // OCW2: specific EOI of level 4
  EXPECT_EQ(ReadIsr(0x20), 0x00);
  Edge(4);
  PcInterruptsRestore(wereOn);
  EXPECT_EQ(events, (std::vector<std::string>{"4 isr=10"}));
}

// Raises its IRQ `count` times, `period` apart from `first`.
struct PulsingDevice : HostTimedDevice {
  PulsingDevice(uint8_t irq, uint64_t first, uint64_t period, int count)
      : irq(irq), next(first), period(period), left(count) {}
  uint64_t NextEventNanos() override { return left > 0 ? next : UINT64_MAX; }
  void RunUntil(uint64_t nanos) override {
    if (left == 0 || nanos < next) return;
    Edge(irq);
    next += period;
    --left;
  }
  uint8_t irq;
  uint64_t next, period;
  int left;
};

uint64_t startNanos = 0;

void TimingHandler() {
  Note(std::to_string((Pc().clock.Nanos() - startNanos) / 1000) + "us");
  PcPortOut(0x20, 0x20);
}

TEST_F(InterruptsTest, WhenTimeJumpsEachEventsHandlerRunsAtItsTime) {
  PcSetVector(0x0C, PcMakeVector(TimingHandler));
  PcPortOut(0x21, 0xE8);  // IRQ 4 and the timer
  startNanos = Pc().clock.Nanos();
  PulsingDevice device(4, startNanos + 2500000, 1000000, 3);
  Pc().scheduler.Add(&device);
  PcDelay(100);
  EXPECT_EQ(events, (std::vector<std::string>{"2500us", "3500us", "4500us"}));
  EXPECT_EQ(Pc().clock.Nanos() - startNanos, 100000000u);
  events.clear();
  device.left = 2;
  device.next = Pc().clock.Nanos() + 7000000;
  startNanos = Pc().clock.Nanos();
  PcReleaseTimeSlice();  // on to the next device event, not to the next timer tick
  EXPECT_EQ(events, (std::vector<std::string>{"7000us"}));
  EXPECT_EQ(Pc().clock.Nanos() - startNanos, 7001000u);  // and the handler's EOI
  const bool wereOn = PcInterruptsOff();
  PcReleaseTimeSlice();
  EXPECT_EQ(events.size(), 1u);  // latched, taken when interrupts are on again
  PcInterruptsRestore(wereOn);
  EXPECT_EQ(events.back(), "8000us");
  Pc().scheduler.Remove(&device);
}

TEST_F(InterruptsTest, InRealTimeADelaySleepsAndStillTakesTheEventsOnTheWay) {
  HostMachineConfig config = HostTestMachineConfig();
  config.virtualTime = false;
  machine->Rebuild(config);
  PcSetVector(0x0C, PcMakeVector(TimingHandler));
  PcPortOut(0x21, 0xE8);
  startNanos = Pc().clock.Nanos();
  PulsingDevice device(4, startNanos + 10000000, 1000000, 1);
  Pc().scheduler.Add(&device);
  const uint64_t wallStart = HostMonotonicNanos();
  PcDelay(30);
  EXPECT_GE(HostMonotonicNanos() - wallStart, 30000000u);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_GE(std::stoull(events[0]), 10000u) << events[0];  // not before its time
  Pc().scheduler.Remove(&device);
}

int timerCalls = 0;
void TimerHandler() {
  ++timerCalls;
  PcPortOut(0x20, 0x20);
}

int userTickCalls = 0;
void UserTickHandler() {
  ++userTickCalls;
}

TEST_F(InterruptsTest, TheTimerInterruptsOnIrq0AtEachTick) {
  PcSetVector(0x08, PcMakeVector(TimerHandler));
  timerCalls = 0;
  const uint32_t start = PcBiosTicks();
  PcDelay(1000);
  EXPECT_EQ(static_cast<int>(PcBiosTicks() - start), timerCalls);
  EXPECT_GE(timerCalls, 18);
  EXPECT_LE(timerCalls, 19);
  // The BIOS's own timer handler calls the program's hook on interrupt 1Ch and ends IRQ 0.
  PcSetVector(0x08, HostBiosVector(0x08));
  PcSetVector(0x1C, PcMakeVector(UserTickHandler));
  userTickCalls = 0;
  const uint32_t again = PcBiosTicks();
  PcDelay(1000);
  EXPECT_EQ(static_cast<int>(PcBiosTicks() - again), userTickCalls);
  EXPECT_EQ(ReadIsr(0x20), 0x00);
}

template <int N>
void Numbered() {}

TEST_F(InterruptsTest, EightHandlersHaveEntriesAsOnDos) {
  const PcInterruptHandler handlers[] = {Numbered<0>, Numbered<1>, Numbered<2>, Numbered<3>,
                                         Numbered<4>, Numbered<5>, Numbered<6>, Numbered<7>};
  std::vector<PcVector> made;
  for (PcInterruptHandler handler : handlers) made.push_back(PcMakeVector(handler));
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_NE(made[i], 0u) << i;
    for (size_t j = 0; j < i; ++j) EXPECT_NE(made[i], made[j]) << i << " " << j;
  }
  EXPECT_EQ(PcMakeVector(Numbered<3>), made[3]);
  EXPECT_EQ(PcMakeVector(Numbered<8>), 0u);
}

struct FossilLike : HostSoftwareService {
  void Call(PcRegisters* registers) override { registers->ax = 0x1954; }
};

TEST_F(InterruptsTest, Interrupt14hGoesThroughItsVector) {
  uint8_t buffer[4];
  PcRegisters registers = {0x0400, 0, 0, 0, buffer};
  PcInt14(&registers);
  EXPECT_EQ(registers.ax, 0x0400);  // the BIOS: no such function
  const PcVector bios = PcGetVector(0x14);
  FossilLike fossil;
  PcSetVector(0x14, Pc().interrupts.MakeServiceVector(&fossil));
  PcInt14(&registers);
  EXPECT_EQ(registers.ax, 0x1954);
  PcSetVector(0x14, bios);
  registers.ax = 0x0400;
  PcInt14(&registers);
  EXPECT_EQ(registers.ax, 0x0400);
  registers = {0x0300, 0, 0, 0, buffer};  // status of COM1: LSR 60h, MSR 00h, nothing connected
  PcInt14(&registers);
  EXPECT_EQ(registers.ax, 0x6000);
}

// A stand-in UART that records writes and reads LSR 61h (data ready, THR empty), RBR 41h
// and MSR B0h (DCD, DSR, CTS).
struct FakeUart : HostPortDevice {
  std::vector<std::pair<uint16_t, uint8_t>> writes;
  uint8_t Read(uint16_t offset) override {
    static const uint8_t kValues[8] = {0x41, 0, 0x01, 0x03, 0x0B, 0x61, 0xB0, 0};
    return kValues[offset];
  }
  void Write(uint16_t offset, uint8_t value) override { writes.push_back({offset, value}); }
};

TEST_F(InterruptsTest, TheBiosSerialServiceDrivesTheUartOfItsComTable) {
  FakeUart uart;
  Pc().bus.Map(0x2F8, 8, &uart);
  uint8_t buffer[4];
  PcRegisters init = {0x00E3, 0, 0, 1, buffer};  // COM2, 9600 bps, 8N1
  PcInt14(&init);
  EXPECT_EQ(init.ax, 0x61B0);
  EXPECT_EQ(uart.writes, (std::vector<std::pair<uint16_t, uint8_t>>{
                             {3, 0x80}, {0, 0x0C}, {1, 0x00}, {3, 0x03}}));
  uart.writes.clear();
  PcRegisters send = {0x0155, 0, 0, 1, buffer};
  PcInt14(&send);
  EXPECT_EQ(send.ax, 0x6155);
  EXPECT_EQ(uart.writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0, 0x55}}));
  PcRegisters receive = {0x0200, 0, 0, 1, buffer};
  PcInt14(&receive);
  EXPECT_EQ(receive.ax, 0x0041);
  PcRegisters noPort = {0x0300, 0, 0, 4, buffer};  // not in the BIOS's table of four
  PcInt14(&noPort);
  EXPECT_EQ(noPort.ax, 0x0300);
}

TEST_F(InterruptsTest, MisuseGoesToTheTraceWhenOn) {
  TempDir dir;
  HostMachineConfig config = HostTestMachineConfig();
  config.trace = dir.path() + "/trace.txt";
  machine->Rebuild(config);
  PcPortOut(0x20, 0xA0);  // OCW2: rotate on non-specific EOI
  PcPortOut(0xA0, 0x20);  // an EOI with nothing in service
  PcSetVector(0x0C, 0x12345678);
  PcPortOut(0x21, 0xE8);
  Edge(4);
  PcPortIn(0x80);
  EXPECT_EQ(ReadIsr(0x20), 0x00);
  machine->Rebuild(HostTestMachineConfig());
  const std::string trace = dir.Read("trace.txt");
  EXPECT_NE(trace.find(" PIC1: OCW2 A0h asks for priority rotation"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" PIC2: end of interrupt with no interrupt in service"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find(" interrupt 0Ch: vector 1234:5678 is no handler"), std::string::npos)
      << trace;
  Pc().trace.Event<HostTraceId::PicMode8080>("PIC1");  // no file: nothing happens
}

}  // namespace

namespace {

void DefaultHandler() {
  Note("default isr1=" + Hex(ReadIsr(0x20)) + " isr2=" + Hex(ReadIsr(0xA0)));
}

// The datasheet: an IR input that goes low before the acknowledge withdraws its request;
// if INT was already raised for it, the acknowledge gives IR7's vector with nothing put in
// service.
TEST_F(InterruptsTest, ARequestGoneBeforeItsAcknowledgeGivesTheDefaultIr7) {
  struct Case {
    uint8_t irq;
    uint8_t defaultVector;
    const char* seen;
  } cases[] = {
      {4, 0x0F, "default isr1=00 isr2=00"},
      {12, 0x77, "default isr1=04 isr2=00"},  // the cascade level is in service
  };
  for (const Case& c : cases) {
    machine->Rebuild(HostTestMachineConfig());
    events.clear();
    PcSetVector(0x0C, PcMakeVector(EndingHandler<4>));
    PcSetVector(0x74, PcMakeVector(CascadedHandler));
    PcSetVector(c.defaultVector, PcMakeVector(DefaultHandler));
    PcPortOut(0x21, 0xE8);
    PcPortOut(0xA1, 0xEF);
    const bool wereOn = PcInterruptsOff();
    Pc().interrupts.Irq(c.irq)->SetLevel(true);
    Pc().interrupts.Irq(c.irq)->SetLevel(false);
    EXPECT_EQ(ReadIrr(c.irq < 8 ? 0x20 : 0xA0), 0x00) << int(c.irq);
    PcInterruptsRestore(wereOn);
    EXPECT_EQ(events, (std::vector<std::string>{c.seen})) << int(c.irq);
    if (c.irq >= 8) PcPortOut(0x20, 0x20);  // the cascade level, as a BIOS ends it
    EXPECT_EQ(ReadIsr(0x20), 0x00);
    EXPECT_EQ(ReadIsr(0xA0), 0x00);
    // With interrupts on the request is taken before its line can fall.
    events.clear();
    Pc().interrupts.Irq(4)->SetLevel(true);
    PcPortIn(0x80);
    Pc().interrupts.Irq(4)->SetLevel(false);
    EXPECT_EQ(events, (std::vector<std::string>{"4 isr=10"}));
  }
}

// Inside IRQ 3's handler (not yet ended) a request comes and goes with interrupts off; the
// BIOS's own handler of the default IR7 that follows must not end IRQ 3. One of the second
// controller gets no end of interrupt there, only at the first's cascade level.
int withdrawnIrq = 0;
std::string isrAfterDefault;

void WithdrawingHandler3() {
  Pc().interrupts.Irq(static_cast<uint8_t>(withdrawnIrq))->SetLevel(true);
  Pc().interrupts.Irq(static_cast<uint8_t>(withdrawnIrq))->SetLevel(false);
  PcInterruptsRestore(true);  // STI: the default IR7 is taken here
  isrAfterDefault = Hex(ReadIsr(0x20)) + " " + Hex(ReadIsr(0xA0));
  PcInterruptsOff();
  PcPortOut(0x20, 0x20);
}

TEST_F(InterruptsTest, TheBiossHandlerEndsNothingForADefaultIr7) {
  for (int irq : {1, 12}) {
    machine->Rebuild(HostTestMachineConfig());
    withdrawnIrq = irq;
    PcSetVector(0x0B, PcMakeVector(WithdrawingHandler3));
    PcPortOut(0x21, 0xF0);  // IRQ 3 unmasked with 0, 1 and 2
    PcPortOut(0xA1, 0xEF);
    Pc().interrupts.Irq(3)->SetLevel(true);
    PcPortIn(0x80);
    EXPECT_EQ(isrAfterDefault, "08 00") << irq;
    EXPECT_EQ(ReadIsr(0x20), 0x00) << irq;
  }
}

}  // namespace
