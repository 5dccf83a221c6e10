// Host nanoseconds per byte moved through a simulated 16550A at 115200 bps in virtual
// time, each direction driven by an interrupt handler as a driver drives it: bytes from a
// scripted caller received with the FIFO at trigger level 14, and bytes sent one per
// transmit-empty interrupt. The floor is the same number of port accesses to an unmapped
// port, so the difference is the UART's own work and its events.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "pc/cpu.h"
#include "pc/delay.h"
#include "pc/host/machine/clock.h"
#include "pc/host/program_machine.h"

namespace {

constexpr long kDefaultBytes = 1000 * 1000;
constexpr int kRuns = 3;
constexpr uint16_t kCom1 = 0x3F8;
constexpr uint16_t kEmptyPort = 0x3E8;  // COM3, none
constexpr uint8_t kCom1Vector = 0x0C;
constexpr uint8_t kIrq4Mask = 0x10;

// Registers by their offsets, as the datasheet numbers them.
constexpr uint16_t kRbr = 0, kIer = 1, kIir = 2, kLsr = 5;

struct Counters {
  long received = 0;
  long toSend = 0;
  long accesses = 0;
} counters;

uint8_t In(uint16_t offset) {
  ++counters.accesses;
  return PcPortIn(static_cast<uint16_t>(kCom1 + offset));
}

void Out(uint16_t offset, uint8_t value) {
  ++counters.accesses;
  PcPortOut(static_cast<uint16_t>(kCom1 + offset), value);
}

// Loops on IIR; takes every byte the FIFO holds; sends the next byte on THR empty.
void Handler() {
  for (;;) {
    const uint8_t iir = In(kIir);
    if (iir & 0x01) break;
    if ((iir & 0x06) == 0x04) {
      do {
        In(kRbr);
        ++counters.received;
      } while (In(kLsr) & 0x01);
    } else if ((iir & 0x06) == 0x02) {
      if (counters.toSend > 0) {
        Out(kRbr, 0x55);
        --counters.toSend;
      } else {
        Out(kIer, 0x05);
      }
    }
  }
  ++counters.accesses;
  PcPortOut(0x20, 0x20);
}

HostMachineConfig RunConfig(const std::string& script) {
  HostMachineConfig config = HostTestMachineConfig();
  config.com[0].baud = 115200;
  if (!script.empty()) config.com[0].line = "script:" + script;
  return config;
}

// A fresh machine for each run, bound for the primitives that the handler calls.
struct RunMachine {
  explicit RunMachine(const std::string& script) : machine(RunConfig(script)), bound(machine) {}
  HostMachine machine;
  const HostProgramMachine bound;
};

std::unique_ptr<RunMachine> StartMachine(const std::string& script) {
  std::unique_ptr<RunMachine> run(new RunMachine(script));
  PcSetVector(kCom1Vector, PcMakeVector(Handler));
  PcPortOut(kCom1 + kIir, 0xC1);
  PcPortOut(0x21, static_cast<uint8_t>(PcPortIn(0x21) & ~kIrq4Mask));
  counters = Counters{};
  return run;
}

// Until the handler is done, in waits of 100 ms of machine time.
template <typename Done>
void WaitFor(Done done) {
  while (!done()) PcDelay(100);
}

struct Figures {
  double nanosPerByte = 1e30;
  double accessesPerByte = 0;
};

Figures Receive(const std::string& script, long bytes) {
  Figures best;
  for (int run = 0; run < kRuns; ++run) {
    const std::unique_ptr<RunMachine> machine = StartMachine(script);
    Out(kIer, 0x05);
    const uint64_t start = HostMonotonicNanos();
    WaitFor([bytes] { return counters.received >= bytes; });
    const double perByte =
        static_cast<double>(HostMonotonicNanos() - start) / static_cast<double>(bytes);
    if (perByte < best.nanosPerByte) best.nanosPerByte = perByte;
    best.accessesPerByte = static_cast<double>(counters.accesses) / static_cast<double>(bytes);
  }
  return best;
}

Figures Send(long bytes) {
  Figures best;
  for (int run = 0; run < kRuns; ++run) {
    const std::unique_ptr<RunMachine> machine = StartMachine("");
    counters.toSend = bytes;
    const uint64_t start = HostMonotonicNanos();
    Out(kIer, 0x07);  // THR empty at once
    WaitFor([] { return counters.toSend == 0 && (PcPortIn(kCom1 + kLsr) & 0x40); });
    const double perByte =
        static_cast<double>(HostMonotonicNanos() - start) / static_cast<double>(bytes);
    if (perByte < best.nanosPerByte) best.nanosPerByte = perByte;
    best.accessesPerByte = static_cast<double>(counters.accesses) / static_cast<double>(bytes);
  }
  return best;
}

// The same accesses to a port where nothing answers, in host ns per byte's worth.
double Floor(double accessesPerByte, long bytes) {
  const long accesses = static_cast<long>(accessesPerByte * static_cast<double>(bytes));
  double best = 1e30;
  for (int run = 0; run < kRuns; ++run) {
    const std::unique_ptr<RunMachine> machine = StartMachine("");
    const uint64_t start = HostMonotonicNanos();
    for (long i = 0; i < accesses; ++i) PcPortIn(kEmptyPort);
    const double perByte =
        static_cast<double>(HostMonotonicNanos() - start) / static_cast<double>(bytes);
    if (perByte < best) best = perByte;
  }
  return best;
}

std::string WriteScript(long bytes) {
  char path[] = "/tmp/bench_uart_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    std::perror("bench_uart: script file");
    std::exit(1);
  }
  const std::string text = "0s dcd 1\n0s send " + std::to_string(bytes) + "x41\n";
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  if (!written) {
    std::perror("bench_uart: script file");
    std::exit(1);
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  long bytes = kDefaultBytes;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--bytes") == 0 && i + 1 < argc && std::atol(argv[i + 1]) > 0) {
      bytes = std::atol(argv[++i]);
    } else {
      std::printf("usage: bench_uart [--bytes N]   (default %ld)\n", kDefaultBytes);
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  const std::string script = WriteScript(bytes);
  const Figures in = Receive(script, bytes);
  const Figures out = Send(bytes);
  unlink(script.c_str());
  const double inFloor = Floor(in.accessesPerByte, bytes);
  const double outFloor = Floor(out.accessesPerByte, bytes);
  std::printf("16550A at 115200 bps, virtual time, %ld bytes each way, best of %d runs\n", bytes,
              kRuns);
  std::printf("  receive (FIFO level 14): %7.1f ns/byte  (%.2f port accesses/byte; floor %.1f)\n",
              in.nanosPerByte, in.accessesPerByte, inFloor);
  std::printf("  send (one per THRE):     %7.1f ns/byte  (%.2f port accesses/byte; floor %.1f)\n",
              out.nanosPerByte, out.accessesPerByte, outFloor);
  return 0;
}
