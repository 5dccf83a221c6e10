// The serial layer's sustained output on the simulated PC, in virtual time: lines printed
// through PrintLine to a caller on COM1 (a 16550A at 2400, 9600, 38400 and 115200 bps),
// through the output ring, the interrupt service and the UART model to the line's capture.
// For each rate it reports the line's utilisation from the first byte to the last, the
// interrupts taken per byte sent, and the host time per byte next to a floor: the same
// capture text formatted and written through a buffered file.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "comm/port.h"
#include "comm/port_layer.h"
#include "door/door_state.h"
#include "door/print.h"
#include "pc/host/machine/machine.h"
#include "spread.h"

namespace {

constexpr int kLines = 800;  // of 78 characters and CR LF: 64,000 bytes
constexpr int kLineLength = 78;

// The first interrupt controller's command port, with its end-of-interrupt commands
// counted: one for each interrupt the UART's handler served.
struct EndOfInterruptCounter : HostPortDevice {
  uint64_t count = 0;
  uint8_t Read(uint16_t offset) override { return TheMachine().interrupts.master.Read(offset); }
  void Write(uint16_t offset, uint8_t value) override {
    if (offset == 0 && value == 0x20) ++count;
    TheMachine().interrupts.master.Write(offset, value);
  }
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Figures {
  uint32_t baud;
  size_t bytes;
  double busy;  // fraction of the time from the first byte's start to the last's end
  double interruptsPerByte;
  double hostNanosPerByte;
};

// One line of a capture: its time, and the byte sent or (for any other event) its text.
struct CaptureEvent {
  uint64_t nanos;
  int byte;  // -1 for an event other than a byte sent
  std::string text;
};

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<CaptureEvent> CaptureEvents(const std::string& text) {
  std::vector<CaptureEvent> events;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t blank = line.find(' ');
    CaptureEvent event{std::strtoull(line.c_str(), nullptr, 10), -1, line.substr(blank + 1)};
    if (event.text.rfind("tx ", 0) == 0)
      event.byte = static_cast<int>(std::strtoul(event.text.c_str() + 3, nullptr, 16));
    events.push_back(event);
  }
  return events;
}

std::vector<uint64_t> TransmitTimes(const std::vector<CaptureEvent>& events) {
  std::vector<uint64_t> times;
  for (const CaptureEvent& event : events)
    if (event.byte >= 0) times.push_back(event.nanos);
  return times;
}

Figures Measure(const std::string& dir, uint32_t baud) {
  const std::string script = dir + "/caller.txt", capture = dir + "/cap.txt";
  std::ofstream(script) << "0s dcd 1\n0s dsr 1\n0s cts 1\n";
  HostMachineConfig config = HostTestMachineConfig();
  for (HostComConfig& com : config.com) com.type = HostUartType::None;
  config.com[0] = HostComConfig{HostUartType::U16550A, 0x3F8, 4, baud, "script:" + script, capture};
  HostMachineReset(config);
  HostAdvance(1);  // the caller's lines as the script sets them at 0 s

  StartPortLayer();
  // As the door core opens the caller's port: the FIFO on before the open.
  UartProbeType(0x3F8, false);
  if (!UartFifoEnabled(0x3F8)) UartSetFifo(0x3F8, true, 8);
  PortHandle port = nullptr;
  PortOpen(port, 0, kPortInputBufferSize, kPortOutputBufferSize);
  if (PortStatus != 0) {
    fprintf(stderr, "COM1 does not open: %u\n", PortStatus);
    exit(1);
  }
  PortSetDtr(port, true);
  PortSetRts(port, true);
  PortHardwareFlowOn(port, 4000, 500, 0x0A);
  PortOptionsOff(port, PortOption::DropLinesAtClose);  // as the door core: no hang-up
  EndOfInterruptCounter counter;
  HostBusMap(0x20, 2, &counter);
  DoorState = DoorStateRecord{};
  DoorState.LocalMode = false;
  DoorState.Port = port;

  ShortString<kLineLength> text;
  for (int i = 0; i < kLineLength; ++i) text.Append(static_cast<char>('A' + i % 26));
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kLines; ++i) PrintLine(text);
  PortDrainWhileSending(port, 10, 0);
  // The close leaves the UART's interrupt line low; the UART then sends what it still holds.
  PortClose(port);
  TheMachine().serialPorts.Stop();
  const double hostSeconds = Seconds(start);
  const uint64_t taken = counter.count;
  HostBusUnmap(&counter);
  PortLayerExit();

  const std::vector<uint64_t> times = TransmitTimes(CaptureEvents(FileText(capture)));
  const uint64_t frame = 10ull * 1000000000ull / baud;  // 8N1
  Figures f{baud, times.size(), 0, 0, 0};
  if (times.size() < 2) return f;
  f.busy = static_cast<double>(times.size() * frame) /
           static_cast<double>(times.back() - times.front() + frame);
  f.interruptsPerByte = static_cast<double>(taken) / static_cast<double>(times.size());
  f.hostNanosPerByte = hostSeconds * 1e9 / static_cast<double>(times.size());
  return f;
}

// The floor: the run's capture text, event by event, formatted as the capture formats it
// and written through a 64 KiB stdio buffer; checked to be the same text.
double FloorNanosPerByte(const std::string& dir, size_t bytes) {
  const std::string captured = FileText(dir + "/cap.txt");
  const std::vector<CaptureEvent> events = CaptureEvents(captured);
  const std::string path = dir + "/floor.txt";
  const auto start = std::chrono::steady_clock::now();
  FILE* file = fopen(path.c_str(), "w");
  if (file == nullptr || setvbuf(file, nullptr, _IOFBF, 65536) != 0) exit(1);
  for (const CaptureEvent& event : events) {
    const unsigned long long nanos = event.nanos;
    if (event.byte >= 0) {
      fprintf(file, "%llu tx %02X\n", nanos, static_cast<unsigned>(event.byte));
    } else {
      fprintf(file, "%llu %s\n", nanos, event.text.c_str());
    }
  }
  if (fclose(file) != 0) exit(1);
  const double seconds = Seconds(start);
  if (FileText(path) != captured) {
    fprintf(stderr, "the floor's text is not the capture's\n");
    exit(1);
  }
  return seconds * 1e9 / static_cast<double>(bytes);
}

// Minimum, median and maximum of a few figures, as "min/median/max".
std::string SpreadText(const std::vector<double>& values) {
  const Spread spread = SpreadOf(values);
  char text[64];
  snprintf(text, sizeof text, "%.0f/%.0f/%.0f", spread.min, spread.median, spread.max);
  return text;
}

constexpr int kRuns = 5;

}  // namespace

int main() {
  char pattern[] = "/tmp/bench_serial.XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (dir == nullptr) return 1;
  // The local screen's lines go to standard output; the figures go to standard error.
  const int devNull = open("/dev/null", O_WRONLY);
  if (devNull >= 0) dup2(devNull, STDOUT_FILENO);
  fprintf(stderr, "%d runs per rate; ns/byte as min/median/max\n", kRuns);
  fprintf(stderr, "%8s %8s %10s %10s %16s %16s\n", "bps", "bytes", "busy %", "irq/byte",
          "host ns/byte", "floor ns/byte");
  const uint32_t rates[] = {2400, 9600, 38400, 115200};
  for (uint32_t baud : rates) {
    Figures f{};
    std::vector<double> host, floor;
    for (int run = 0; run < kRuns; ++run) {
      f = Measure(dir, baud);
      host.push_back(f.hostNanosPerByte);
      floor.push_back(FloorNanosPerByte(dir, f.bytes));
    }
    fprintf(stderr, "%8u %8zu %10.4f %10.4f %16s %16s\n", f.baud, f.bytes, f.busy * 100,
            f.interruptsPerByte, SpreadText(host).c_str(), SpreadText(floor).c_str());
  }
  if (system((std::string("rm -rf ") + dir).c_str()) != 0) return 1;
  return 0;
}
