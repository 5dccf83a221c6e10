// Host nanoseconds per simulated I/O port access, in virtual time, on the machine of the
// default configuration (the 8259A pair, the BIOS timer, the 16550As of COM1 and COM2): to
// an unmapped port, to a device's register, and to the first interrupt controller's mask
// register, each against a floor of the same loop calling a plain function.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/cpu.h"
#include "pc/host/machine/clock.h"
#include "pc/host/program_machine.h"

namespace {

constexpr long kDefaultAccesses = 20 * 1000 * 1000;
constexpr int kRuns = 5;

// A device with one register, as cheap as a device can be.
struct Latch : HostPortDevice {
  uint8_t value = 0;
  uint8_t Read(uint16_t) override { return value; }
  void Write(uint16_t, uint8_t v) override { value = v; }
};

volatile uint8_t sink;

__attribute__((noinline)) uint8_t PlainCall(uint16_t port) {
  return static_cast<uint8_t>(port);
}

// The best of kRuns of `accesses` alternating reads and writes, in host ns per access.
template <typename Access>
double Measure(long accesses, Access access) {
  double best = 1e30;
  for (int run = 0; run < kRuns; ++run) {
    const uint64_t start = HostMonotonicNanos();
    for (long i = 0; i < accesses; ++i) access(i);
    const double perAccess =
        static_cast<double>(HostMonotonicNanos() - start) / static_cast<double>(accesses);
    if (perAccess < best) best = perAccess;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  long accesses = kDefaultAccesses;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--accesses") == 0 && i + 1 < argc) {
      accesses = std::atol(argv[++i]);
    } else {
      std::printf("usage: bench_machine [--accesses N]   (default %ld)\n", kDefaultAccesses);
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  if (accesses <= 0) accesses = kDefaultAccesses;
  HostMachine machine(HostTestMachineConfig());  // virtual time, the BIOS's controllers and timer
  const HostProgramMachine bound(machine);
  Latch latch;
  machine.bus.Map(0x300, 1, &latch);

  const double floor =
      Measure(accesses, [](long i) { sink = PlainCall(static_cast<uint16_t>(i)); });
  const double unmapped = Measure(accesses, [](long i) {
    if (i & 1)
      sink = PcPortIn(0x210);
    else
      PcPortOut(0x210, static_cast<uint8_t>(i));
  });
  const double device = Measure(accesses, [](long i) {
    if (i & 1)
      sink = PcPortIn(0x300);
    else
      PcPortOut(0x300, static_cast<uint8_t>(i));
  });
  const double pic = Measure(accesses, [](long i) {
    if (i & 1)
      sink = PcPortIn(0x21);
    else
      PcPortOut(0x21, 0xF8);
  });
  std::printf("simulated port access, host ns per access (best of %d x %ld, virtual time)\n", kRuns,
              accesses);
  std::printf("  floor (plain function call)     %8.1f\n", floor);
  std::printf("  unmapped port                   %8.1f\n", unmapped);
  std::printf("  one-register device             %8.1f\n", device);
  std::printf("  8259A mask register (21h)       %8.1f\n", pic);
  std::printf("machine time moved: %.3f s\n", static_cast<double>(machine.clock.Nanos()) / 1e9);
  return 0;
}
