// The COM ports of the machine: UARTs built from the configuration, on the bus at their
// bases and IRQs; an interrupt handler that receives a scripted burst; the script and the
// capture of a real run, whatever way it ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "pc/cpu.h"
#include "pc/delay.h"
#include "pc/host/machine/clock.h"
#include "pc/host/machine/machine.h"
#include "tests/support/program_run.h"
#include "tests/support/read_within.h"

namespace {

class SerialPortsTest : public ::testing::Test {
 protected:
  void TearDown() override { PcHostMachineReset(); }
  void Start(const HostMachineConfig& config) { HostMachineReset(config); }
};

// The first controller's interrupt request register, through OCW3.
uint8_t MasterIrr() {
  PcPortOut(0x20, 0x0A);
  return PcPortIn(0x20);
}

TEST_F(SerialPortsTest, EachConfiguredPortAnswersAtItsBaseAndIrq) {
  HostMachineConfig config = HostTestMachineConfig();
  config.com[0].type = HostUartType::U8250B;  // 3F8h, IRQ 4
  config.com[1].type = HostUartType::None;    // 2F8h: nothing
  config.com[2] = HostComConfig{HostUartType::U16450, 0x3E8, 5, 2400, "", ""};
  Start(config);
  EXPECT_EQ(PcPortIn(0x2FD), 0xFF);
  EXPECT_EQ(PcPortIn(0x3FD), 0x60);
  PcPortOut(0x3FF, 0xF0);
  EXPECT_EQ(PcPortIn(0x3FF), 0xFF);  // the 8250B has no scratch register
  PcPortOut(0x3EF, 0xF0);
  EXPECT_EQ(PcPortIn(0x3EF), 0xF0);
  PcPortOut(0x3EB, 0x83);
  EXPECT_EQ(PcPortIn(0x3E8), 0x30);  // 2400 bps
  EXPECT_EQ(PcPortIn(0x3E9), 0x00);
  PcPortOut(0x3EB, 0x03);
  // THR empty on COM3 raises IRQ 5, on COM1 IRQ 4.
  EXPECT_EQ(MasterIrr() & 0x30, 0x00);
  PcPortOut(0x3E9, 0x02);
  EXPECT_EQ(MasterIrr() & 0x30, 0x20);
  PcPortOut(0x3F9, 0x02);
  EXPECT_EQ(MasterIrr() & 0x30, 0x30);
}

// What the handler below saw.
struct Received {
  std::string bytes;
  uint8_t lineStatus = 0;  // LSR bits seen, ORed
  int interrupts = 0;
} received;

constexpr uint16_t kCom1 = 0x3F8;

// A driver's receive handler: IIR until nothing is pending, RBR while LSR shows data.
void ReceiveHandler() {
  ++received.interrupts;
  for (;;) {
    const uint8_t iir = PcPortIn(kCom1 + 2);
    if (iir & 0x01) break;
    if ((iir & 0x06) == 0x06) received.lineStatus |= PcPortIn(kCom1 + 5);
    if ((iir & 0x06) != 0x04) continue;
    uint8_t lsr;
    do {
      received.bytes += static_cast<char>(PcPortIn(kCom1));
      lsr = PcPortIn(kCom1 + 5);
      received.lineStatus |= lsr;
    } while (lsr & 0x01);
  }
  PcPortOut(0x20, 0x20);
}

TEST_F(SerialPortsTest, HandlerReceivesABurstWithoutOverrunWhenTimeJumps) {
  struct Row {
    HostUartType type;
    uint8_t fcr;
    bool fifo;
  };
  const Row rows[] = {{HostUartType::U8250B, 0x00, false},
                      {HostUartType::U16450, 0x00, false},
                      {HostUartType::U16550, 0xC1, false},
                      {HostUartType::U16550A, 0xC1, true},
                      {HostUartType::U16550A, 0x81, true}};
  TempDir dir;
  const std::string script = dir.Write("caller.txt", "0s dcd 1\n1ms send 600x41 600x5A 55\n");
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.type) * 256 + row.fcr);
    HostMachineConfig config = HostTestMachineConfig();
    config.com[0].type = row.type;
    config.com[0].baud = 115200;
    config.com[0].line = "script:" + script;
    Start(config);
    received = Received{};
    PcSetVector(0x0C, PcMakeVector(ReceiveHandler));
    PcPortOut(kCom1 + 2, row.fcr);
    PcPortOut(kCom1 + 1, 0x05);               // received data and line status
    PcPortOut(0x21, PcPortIn(0x21) & ~0x10);  // unmask IRQ 4
    PcDelay(200);                             // one jump of time over the whole burst
    EXPECT_EQ(received.bytes, std::string(600, 'A') + std::string(600, 'Z') + "U");
    EXPECT_EQ(received.lineStatus & 0x1E, 0x00);  // no overrun, parity, framing, break
    // With the FIFO at level 8 or 14 one interrupt takes several bytes; the last few
    // come by the time-out.
    if (row.fifo)
      EXPECT_LT(received.interrupts, 1201 / 4);
    else
      EXPECT_EQ(received.interrupts, 1201);
  }
}

TEST_F(SerialPortsTest, MisuseGoesToTheTrace) {
  TempDir dir;
  HostMachineConfig config = HostTestMachineConfig();
  config.trace = dir.path() + "/trace.txt";
  Start(config);
  PcPortOut(0x3FD, 0x00);
  PcPortOut(0x2FE, 0x5A);
  PcPortOut(0x3FB, 0x80);
  PcPortOut(0x3F8, 0x00);
  PcPortOut(0x3F9, 0x00);
  PcPortOut(0x3FB, 0x03);
  PcPortOut(0x2F8, 0x41);  // COM2: into the shift register
  PcPortOut(0x2F8, 0x42);  // THR
  PcPortOut(0x2F8, 0x43);  // THR full
  PcPortOut(0x2FB, 0x80);
  PcPortOut(0x2F8, 0x01);  // 115200 bps while 41h is being sent
  PcPortOut(0x2FB, 0x03);
  PcHostMachineReset();  // writes out the trace
  std::vector<std::string> lines;
  for (const std::string& line : TextLines(dir.Read("trace.txt")))
    lines.push_back(line.substr(line.find(' ') + 1));  // without the time
  EXPECT_EQ(lines, (std::vector<std::string>{"COM1: write 00h to read-only register 5",
                                             "COM2: write 5Ah to read-only register 6",
                                             "COM1: divisor latch closed with divisor 0",
                                             "COM2: byte 43h written to THR while it is full",
                                             "COM2: divisor changed while a byte is being sent"}));
}

// A driver's transmit handler: one byte of `message` per THR-empty interrupt, then IER
// back to received data only.
struct Sending {
  std::string message;
  size_t next = 0;
} sending;

void TransmitHandler() {
  for (;;) {
    const uint8_t iir = PcPortIn(kCom1 + 2);
    if (iir & 0x01) break;
    if ((iir & 0x06) != 0x02) continue;
    if (sending.next < sending.message.size())
      PcPortOut(kCom1, static_cast<uint8_t>(sending.message[sending.next++]));
    else
      PcPortOut(kCom1 + 1, 0x01);
  }
  PcPortOut(0x20, 0x20);
}

TEST_F(SerialPortsTest, HandlerSendsOneFrameAfterAnotherIntoTheCapture) {
  TempDir dir;
  HostMachineConfig config = HostTestMachineConfig();
  config.com[0].capture = dir.path() + "/capture.txt";
  Start(config);
  sending = Sending{"HELLO", 0};
  PcSetVector(0x0C, PcMakeVector(TransmitHandler));
  PcPortOut(0x21, PcPortIn(0x21) & ~0x10);
  PcPortOut(kCom1 + 1, 0x03);  // THR empty at once: the handler starts sending
  PcDelay(5);
  EXPECT_EQ(PcPortIn(kCom1 + 1), 0x01);
  PcHostMachineReset();  // writes out the capture
  const std::vector<std::string> lines = TextLines(dir.Read("capture.txt"));
  ASSERT_EQ(lines.size(), 8u);
  const uint64_t first = std::stoull(lines[3]);
  const char* const bytes[] = {"48", "45", "4C", "4C", "4F"};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(lines[3 + i], std::to_string(first + i * 260416) + " tx " + bytes[i]);
}

// ---- A real run ----------------------------------------------------------------------

ProgramRun Probe(const TempDir& dir, const std::vector<std::string>& commands,
                 const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> all = env;
  all["PCSIM_TIME"] = "virtual";
  return RunProgram(dir, commands, all, PC_HOST_PROBE, 10);
}

TEST(SerialPortsRunTest, TheScriptReachesTheProgram) {
  TempDir dir;
  dir.Write("caller.txt", "# a caller\n0s dcd 1\n0s send 41 42\n");
  const ProgramRun run = Probe(dir, {"delay:10", "in:3FE", "in:3FD", "in:3F8", "in:3FD"},
                               {{"PCSIM_LINE1", "script:caller.txt"}});
  EXPECT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_EQ(run.screen.RowText(1), "88");  // DCD with its delta
  EXPECT_EQ(run.screen.RowText(2), "63");  // the second byte overran the first
  EXPECT_EQ(run.screen.RowText(3), "42");
  EXPECT_EQ(run.screen.RowText(4), "60");
}

// The capture holds every byte put on the line, those still in the UART at exit too,
// however the program ends.
TEST(SerialPortsRunTest, TheCaptureIsCompleteWhateverTheExit) {
  struct Row {
    const char* ending;
    int level;
  };
  // A program that releases its time slice with nothing left to happen ends fatally.
  const Row rows[] = {
      {"exit:3", 3}, {"fault:div", 100}, {"text:returns", 0}, {"release:5000", 255}};
  // 9600 bps: a frame of 10 bits is 1041666 ns.
  const std::vector<std::string> program = {"out:3FB:80", "out:3F8:0C", "out:3F9:00", "out:3FB:03",
                                            "out:3FC:09", "out:3F8:41", "out:3F8:42"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ending);
    TempDir dir;
    std::vector<std::string> commands = program;
    commands.push_back(row.ending);
    const ProgramRun run = Probe(dir, commands, {{"PCSIM_CAPTURE1", "capture.txt"}});
    EXPECT_EQ(run.exitLevel, row.level) << run.err;
    const std::vector<std::string> lines = TextLines(dir.Read("capture.txt"));
    ASSERT_EQ(lines.size(), 7u) << dir.Read("capture.txt");
    EXPECT_EQ(lines[0], "0 dtr 1");
    EXPECT_EQ(lines[1], "0 rts 1");
    EXPECT_EQ(lines[2], "0 line 38400 8N1");
    // Each access costs a microsecond: the settings, RTS and the first byte follow on.
    const uint64_t settings = std::stoull(lines[3]);
    EXPECT_EQ(lines[3], std::to_string(settings) + " line 9600 8N1");
    EXPECT_EQ(lines[4], std::to_string(settings + 1000) + " rts 0");
    EXPECT_EQ(lines[5], std::to_string(settings + 2000 + 1041666) + " tx 41");
    EXPECT_EQ(lines[6], std::to_string(settings + 2000 + 2 * 1041666) + " tx 42");
  }
}

// Ended by a signal from outside, the run leaves in the capture and the trace every line of
// what happened before it; the screen's plain lines go to a file, so the console's own
// signal handling is not involved.
TEST(SerialPortsRunTest, TheCaptureAndTraceAreCompleteAfterATerminatingSignal) {
  TempDir dir;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(127);
    setenv("PCSIM_TIME", "real", 1);
    setenv("PCSIM_CAPTURE1", "capture.txt", 1);
    setenv("PCSIM_TRACE", "trace.txt", 1);
    execl(PC_HOST_PROBE, PC_HOST_PROBE, "out:3FB:80", "out:3F8:0C", "out:3F9:00", "out:3FB:03",
          "out:3FD:00", "write:READY.TXT:1", "delay:20000", static_cast<char*>(nullptr));
    _exit(127);
  }
  const timespec pause = {0, 10 * 1000 * 1000};
  for (int i = 0; i < 2000 && !dir.Exists("READY.TXT"); ++i) nanosleep(&pause, nullptr);
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  const std::vector<std::string> capture = TextLines(dir.Read("capture.txt"));
  ASSERT_GE(capture.size(), 4u) << dir.Read("capture.txt");
  EXPECT_EQ(capture[0], "0 dtr 1");
  EXPECT_EQ(capture[2], "0 line 38400 8N1");
  EXPECT_NE(capture[3].find(" line 9600 8N1"), std::string::npos) << capture[3];
  EXPECT_NE(dir.Read("trace.txt").find(" COM1: write 00h to read-only register 5\n"),
            std::string::npos)
      << dir.Read("trace.txt");
}

TEST(SerialPortsRunTest, ABadLineOrCaptureEndsTheRunBeforeItStarts) {
  struct Row {
    std::map<std::string, std::string> env;
    const char* message;  // after "PCSIM: "
  };
  const Row rows[] = {
      {{{"PCSIM_LINE1", "script:caller.txt"}},
       "PCSIM_LINE1: caller.txt, line 3: bad byte \"0x41\" (hex 00 to FF, or <count>x<hex>)"},
      {{{"PCSIM_LINE2", "script:missing.txt"}},
       "PCSIM_LINE2: missing.txt: cannot be read (No such file or directory)"},
      {{{"PCSIM_CAPTURE1", "no/such/dir/capture.txt"}},
       "PCSIM_CAPTURE1: no/such/dir/capture.txt: cannot be written (No such file or "
       "directory)"},
      // Two writers of one file would write over each other's lines.
      {{{"PCSIM_CAPTURE1", "cap.txt"}, {"PCSIM_CAPTURE2", "./cap.txt"}},
       "PCSIM_CAPTURE2: ./cap.txt is also PCSIM_CAPTURE1's file (each needs a file of its own)"},
      {{{"PCSIM_TRACE", "cap.txt"}, {"PCSIM_CAPTURE2", "cap.txt"}},
       "PCSIM_CAPTURE2: cap.txt is also PCSIM_TRACE's file (each needs a file of its own)"},
      // A UART over the interrupt controller or another UART would hide its registers.
      {{{"PCSIM_COM3", "16550A,base=20,irq=5"}},
       "PCSIM_COM3: base 20h: port 20h belongs to another device already"},
      {{{"PCSIM_COM4", "16450,base=A1,irq=5"}},
       "PCSIM_COM4: base A1h: port A1h belongs to another device already"},
      {{{"PCSIM_COM3", "8250B,base=2FC,irq=5"}},
       "PCSIM_COM3: base 2FCh: port 2FCh belongs to another device already"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    TempDir dir;
    dir.Write("caller.txt", "0s dcd 1\n\n0s send 0x41\n");
    const ProgramRun run = Probe(dir, {"text:ran"}, row.env);
    EXPECT_EQ(run.exitLevel, 255);
    EXPECT_EQ(run.err, std::string("PCSIM: ") + row.message + "\n");
    EXPECT_EQ(run.screen.RowText(1), "");
  }
}

// A capture that cannot be written further (a full disk) is said once on standard error;
// the program's run goes on to its own end.
TEST(SerialPortsRunTest, ACaptureThatCannotBeWrittenIsSaidOnce) {
  TempDir dir;
  const ProgramRun run = Probe(dir, {"out:3F8:41", "out:3F8:42", "delay:10", "exit:3"},
                               {{"PCSIM_CAPTURE1", "/dev/full"}});
  EXPECT_EQ(run.exitLevel, 3);
  EXPECT_EQ(run.err,
            "PCSIM: capture /dev/full: cannot be written (No space left on device); it ends "
            "before 0 ns\n");
}

// ---- A real connection on COM1, in real time -------------------------------------------

// A socket pair whose second end is COM1's line (fd:<n>); the test is the caller.
class ConnectedPortTest : public SerialPortsTest {
 protected:
  void SetUp() override { Connect(HostComConfig{}.type, HostComConfig{}.baud); }
  void TearDown() override {
    SerialPortsTest::TearDown();
    CloseSockets();
  }
  // A fresh machine whose COM1 is a `type` UART at `baud`, on a fresh socket pair.
  void Connect(HostUartType type, uint32_t baud) {
    PcHostMachineReset();
    CloseSockets();
    // Not close-on-exec, as a descriptor that a board hands over through the exec.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    HostMachineConfig config = HostTestMachineConfig();
    config.virtualTime = false;
    if (type != HostUartType::None) config.com[0].type = type;
    config.com[0].baud = baud;
    config.com[0].line = "fd:" + std::to_string(fds[1]);
    Start(config);
  }
  void CloseSockets() {
    for (int& fd : fds)
      if (fd >= 0) close(fd), fd = -1;
  }
  // Releases the time slice until `done` holds, for at most two seconds of real time.
  template <typename Condition>
  bool WaitFor(Condition done) {
    const uint64_t end = HostMonotonicNanos() + 2 * kNanosPerSecond;
    while (!done()) {
      if (HostMonotonicNanos() > end) return false;
      PcReleaseTimeSlice();
    }
    return true;
  }
  // What the caller receives, waiting up to a second for each part of `count` bytes.
  std::string Received(size_t count) { return ReadWithin(fds[0], count, 1000); }

  int fds[2] = {-1, -1};
};

TEST_F(ConnectedPortTest, TheCallersBytesReachTheUartAndTheUartsReachTheCaller) {
  EXPECT_EQ(PcPortIn(0x3FE) & 0xF0, 0xB0) << "DCD, DSR and CTS on";
  ASSERT_EQ(write(fds[0], "AT", 2), 2);
  std::string got;
  ASSERT_TRUE(WaitFor([&] {
    if (PcPortIn(0x3FD) & 0x01) got.push_back(static_cast<char>(PcPortIn(0x3F8)));
    return got.size() == 2;
  })) << got;
  EXPECT_EQ(got, "AT");
  PcPortOut(0x3F8, 'O');
  PcPortOut(0x3F8, 'K');
  ASSERT_TRUE(WaitFor([] { return (PcPortIn(0x3FD) & 0x40) != 0; })) << "the transmitter empties";
  // The bytes that leave within a millisecond go together, at a look while the program runs.
  std::string sent;
  EXPECT_TRUE(WaitFor([&] {
    char bytes[8];
    const ssize_t n = recv(fds[0], bytes, sizeof bytes, MSG_DONTWAIT);
    if (n > 0) sent.append(bytes, static_cast<size_t>(n));
    return sent.size() >= 2;
  }));
  EXPECT_EQ(sent, "OK");
}

TEST_F(ConnectedPortTest, TheCallerHangingUpDropsDcd) {
  PcPortIn(0x3FE);  // the deltas of the start read away
  close(fds[0]);
  fds[0] = -1;
  uint8_t msr = 0;
  ASSERT_TRUE(WaitFor([&] { return ((msr = PcPortIn(0x3FE)) & 0x80) == 0; }));
  EXPECT_EQ(msr & 0x08, 0x08) << "delta DCD";
  EXPECT_EQ(msr & 0xB0, 0) << "DSR and CTS go with it";
}

TEST_F(ConnectedPortTest, DtrDroppedHangsTheCallerUp) {
  PcPortOut(0x3FC, 0x0A);  // RTS and OUT2, DTR off
  EXPECT_EQ(Received(1), "") << "the end of the connection: nothing, then EOF";
  char byte = 0;
  EXPECT_EQ(read(fds[0], &byte, 1), 0);
}

// The host thread stopping a while (busy, descheduled) with no port access: real time must
// not bring the bytes due meanwhile into the UART all at once.
void Nap(uint64_t millis) {
  const timespec time{static_cast<time_t>(millis / 1000),
                      static_cast<long>(millis % 1000 * 1000000)};
  nanosleep(&time, nullptr);
}

uint64_t handlerNapMillis = 0;  // taken by the next interrupt, at its start

void NappingReceiveHandler() {
  if (handlerNapMillis != 0) Nap(handlerNapMillis);
  handlerNapMillis = 0;
  ReceiveHandler();
}

// A burst from the caller at 19200 bps (a frame every 521 us) while the host stops for
// a while: where the program runs, with interrupts off, or inside the handler. Each byte
// still gets its interrupt; none overruns, and they arrive in order.
TEST_F(ConnectedPortTest, AHandlerReceivesEveryByteWhenTheHostStopsAWhile) {
  enum class Gap { Running, InterruptsOff, InHandler };
  struct Row {
    HostUartType type;
    uint8_t fcr;
    Gap gap;
    uint64_t millis;
  };
  const Row rows[] = {{HostUartType::U16450, 0x00, Gap::Running, 30},
                      {HostUartType::U16450, 0x00, Gap::InterruptsOff, 30},
                      {HostUartType::U16450, 0x00, Gap::InHandler, 30},
                      {HostUartType::U16550A, 0x81, Gap::Running, 30},
                      {HostUartType::U16550A, 0x81, Gap::InterruptsOff, 30},
                      {HostUartType::U16550A, 0x81, Gap::InHandler, 30},
                      // Suspended past the whole burst: it all comes at once.
                      {HostUartType::U16550A, 0xC1, Gap::Running, 400}};
  std::string burst;
  for (int i = 0; i < 200; ++i) burst.push_back(static_cast<char>(i * 7 % 256));
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(static_cast<int>(row.type)) + " gap " +
                 std::to_string(static_cast<int>(row.gap)) + ", " + std::to_string(row.millis) +
                 " ms");
    Connect(row.type, 19200);
    received = decltype(received){};
    PcSetVector(0x0C, PcMakeVector(NappingReceiveHandler));
    PcPortOut(kCom1 + 2, row.fcr);
    PcPortOut(kCom1 + 1, 0x05);  // received data and line status
    PcPortOut(0x21, PcPortIn(0x21) & ~0x10);
    ASSERT_EQ(write(fds[0], burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));
    ASSERT_TRUE(WaitFor([] { return !received.bytes.empty(); }));
    if (row.gap == Gap::Running) Nap(row.millis);
    if (row.gap == Gap::InterruptsOff) {
      const bool wereOn = PcInterruptsOff();
      Nap(row.millis);
      for (int i = 0; i < 3; ++i) received.lineStatus |= PcPortIn(kCom1 + 5);
      PcInterruptsRestore(wereOn);
    }
    if (row.gap == Gap::InHandler) handlerNapMillis = row.millis;
    EXPECT_TRUE(WaitFor([&] { return received.bytes.size() >= burst.size(); }));
    EXPECT_EQ(received.bytes, burst);
    EXPECT_EQ(received.lineStatus & 0x02, 0x00) << "overrun";
    EXPECT_EQ(handlerNapMillis, 0u);
  }
}

// With interrupts off only the program's own steps move the clock (a microsecond a port
// access, its delays), however long the host stops; a polling loop still sees the UART
// send. Interrupts on again, the clock catches up with the wall clock a step at a time.
TEST_F(ConnectedPortTest, WithInterruptsOffTheClockMovesByTheProgramsStepsAndDevicesGoOn) {
  const bool wereOn = PcInterruptsOff();
  const uint64_t start = HostClockNanos();
  Nap(30);
  PcPortIn(kCom1 + 5);
  EXPECT_EQ(HostClockNanos() - start, 1000u);
  PcDelay(2);
  EXPECT_EQ(HostClockNanos() - start, 2001000u);
  PcPortOut(kCom1, 'X');
  int polls = 0;
  while ((PcPortIn(kCom1 + 5) & 0x40) == 0 && polls < 100000) ++polls;
  EXPECT_LT(polls, 100000) << "the transmitter empties";
  PcInterruptsRestore(wereOn);
  const uint64_t behind = HostClockNanos();
  PcPortIn(kCom1 + 5);
  EXPECT_LE(HostClockNanos() - behind, kHostCatchUpStepNanos);
  EXPECT_TRUE(WaitFor([&] { return HostClockNanos() - start >= 30000000u; }));
  EXPECT_EQ(Received(1), "X");
}

// A program that polls a 16450 at 19200 bps (a frame every 521 us) while the host stops
// 30 ms: before the burst arrives, or after its first byte, before the next port access or
// before the next release. The clock catches up a step at a time, so every byte is seen,
// none overruns.
TEST_F(ConnectedPortTest, APollingProgramSeesEveryByteWhenTheHostStopsAWhile) {
  enum class Stop { BeforeTheBurst, BeforeAPortAccess, BeforeARelease };
  const std::pair<Stop, const char*> rows[] = {{Stop::BeforeTheBurst, "before the burst"},
                                               {Stop::BeforeAPortAccess, "before a port access"},
                                               {Stop::BeforeARelease, "before a release"}};
  std::string burst;
  for (int i = 0; i < 100; ++i) burst.push_back(static_cast<char>(i * 11 % 256));
  for (const auto& [stop, title] : rows) {
    SCOPED_TRACE(title);
    Connect(HostUartType::U16450, 19200);
    if (stop == Stop::BeforeTheBurst) Nap(30);
    ASSERT_EQ(write(fds[0], burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));
    std::string got;
    uint8_t lineStatus = 0;
    const auto poll = [&] {
      const uint8_t lsr = PcPortIn(kCom1 + 5);
      lineStatus |= lsr;
      if (lsr & 0x01) got.push_back(static_cast<char>(PcPortIn(kCom1)));
    };
    bool napped = stop == Stop::BeforeTheBurst;
    EXPECT_TRUE(WaitFor([&] {
      poll();
      if (!got.empty() && !napped) {
        napped = true;
        Nap(30);
        if (stop == Stop::BeforeAPortAccess) poll();
      }
      return got.size() >= burst.size();
    }));
    EXPECT_EQ(got, burst);
    EXPECT_EQ(lineStatus & 0x02, 0x00) << "overrun";
  }
}

// The run ends with the clock behind the wall clock and bytes still in the UART: they
// still leave, at their times, though nothing moves the clock any more.
TEST_F(ConnectedPortTest, WhatThePortHoldsAtTheEndStillReachesTheCaller) {
  PcInterruptsOff();
  Nap(20);
  PcPortOut(kCom1, 'O');
  PcPortOut(kCom1, 'K');
  const uint64_t wallStart = HostMonotonicNanos();
  PcHostMachineReset();
  EXPECT_LT(HostMonotonicNanos() - wallStart, kNanosPerSecond) << "no wait for a stall";
  EXPECT_EQ(Received(2), "OK");
}

}  // namespace
