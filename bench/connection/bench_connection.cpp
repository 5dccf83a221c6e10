// Processor time of the Linux program while it sends a report to a real caller: the
// converter as a door on COM1, a 16550A at a given rate, in real time, its line a loopback
// TCP connection (PCSIM_LINE1=tcp:127.0.0.1:<port>) to this program, which plays the
// caller. Most of the run is waiting for the line, which should cost next to nothing. The
// floor is a minimal paced sender: a plain program that sends the same bytes over the
// same kind of connection at the same line rate. Each program runs several times, in
// turn; the figure is processor time over wall time, as a share of one core.
// With --flood the caller is hostile: over telnet (tcp:...,telnet) it first sends refused
// negotiation (IAC DO 18h) or commands without data (IAC NOP) as fast as the socket takes
// them for a few seconds, reading nothing, and only then reads the report; the door's
// processor time and peak memory should stay as small as with a quiet caller.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"
#include "spread.h"

namespace {

constexpr int kDefaultRuns = 10;
constexpr int kDefaultRates[] = {2400, 115200};
constexpr int kPollMillis = 100;
constexpr double kDefaultFloodSeconds = 5;

// The hostile callers' floods, by name.
struct Flood {
  const char* name;
  const char* bytes;
};
constexpr Flood kFloods[] = {{"refuse", "\xFF\xFD\x18"}, {"nop", "\xFF\xF1"}};

// What the caller does before it reads: `bytes` sent for `seconds` (none when empty).
struct Hostility {
  std::string bytes;
  double seconds = 0;
};

// Sends `flood` on `fd` for `seconds` as fast as the socket takes it, reading nothing.
void SendFlood(int fd, const Hostility& flood) {
  std::string chunk;
  while (chunk.size() < 4096) chunk += flood.bytes;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(flood.seconds);
  while (std::chrono::steady_clock::now() < end) {
    pollfd room{fd, POLLOUT, 0};
    if (poll(&room, 1, 10) <= 0) continue;
    const ssize_t n = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
  }
}

// Report lines by default: about 9 s of line at 2400 bps, about 4 s at 115200.
int DefaultNames(int baud) {
  return baud <= 9600 ? 20 : 400;
}

// The goal for the door's share of one core at a rate, in percent (0: none): the median
// at most this, and no run above twice this.
double GoalPercent(int baud) {
  return baud == 2400 ? 1.0 : baud == 115200 ? 3.0 : 0.0;
}

std::string TempDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/vxbenchXXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

// A transfer log of `names` downloads.
std::string TransferLog(int names) {
  std::string log;
  for (int i = 0; i < names; ++i) {
    char line[120];
    std::snprintf(line, sizeof line,
                  "H  5000 19200 bps 1678 cps   0 errors     0 1024 C:\\UP\\F%04d.ZIP -1\r\n", i);
    log += line;
  }
  return log;
}

std::string PathVariable() {
  const char* path = std::getenv("PATH");
  return "PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin");
}

// A listening socket on 127.0.0.1 and a free port, for the caller's end of every run.
struct Listener {
  int fd = -1;
  int port = 0;
  bool Open() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 1) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return false;
    port = ntohs(address.sin_port);
    return true;
  }
};

// The caller: takes one connection, floods it first when hostile, and reads it to its end,
// then closes. Gives up when the program under test has ended without calling.
std::string Receive(int listenFd, const std::atomic<bool>& ended, const Hostility& flood) {
  pollfd waiting{listenFd, POLLIN, 0};
  while (poll(&waiting, 1, kPollMillis) == 0)
    if (ended) return "";
  const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0 && !flood.bytes.empty()) SendFlood(fd, flood);
  std::string bytes;
  char chunk[4096];
  ssize_t got;
  while (fd >= 0 && (got = read(fd, chunk, sizeof chunk)) > 0)
    bytes.append(chunk, static_cast<size_t>(got));
  if (fd >= 0) close(fd);
  return bytes;
}

struct Call {
  ChildRun run;
  std::string received;
  double Percent() const { return 100.0 * run.cpuSeconds / run.wallSeconds; }
};

// One run of `program` while this program is its caller.
Call RunCalled(const Listener& listener, const std::string& program,
               const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string& dir, const Hostility& flood = {}) {
  std::atomic<bool> ended{false};
  Call call;
  std::thread caller([&] { call.received = Receive(listener.fd, ended, flood); });
  call.run = RunChild(program, args, env, dir, "/dev/null", dir + "/err.txt");
  ended = true;
  caller.join();
  return call;
}

Call RunConverter(const Listener& listener, const std::string& dir, int names, int baud,
                  const Hostility& flood) {
  if (!WriteFile(dir + "/DSZ.LOG", TransferLog(names))) return Call{};
  const std::string line = "PCSIM_LINE1=tcp:127.0.0.1:" + std::to_string(listener.port) +
                           (flood.bytes.empty() ? "" : ",telnet");
  return RunCalled(listener, VX_BENCH_CONVERTER, {"1", "h", "H", "6000", "3000"},
                   {PathVariable(), "PCEXPRESS=" + dir, "DSZLOG=DSZ.LOG",
                    "PCSIM_COM1=16550A,baud=" + std::to_string(baud), line, "PCSIM_TIME=real"},
                   dir, flood);
}

Call RunSender(const Listener& listener, const std::string& dir, const std::string& report,
               int baud) {
  return RunCalled(listener, VX_BENCH_PACED_SENDER,
                   {report, std::to_string(baud), std::to_string(listener.port)}, {PathVariable()},
                   dir);
}

void Report(const char* label, const std::vector<Call>& calls) {
  std::vector<double> percents, walls, cpus;
  for (const Call& call : calls) {
    percents.push_back(call.Percent());
    walls.push_back(call.run.wallSeconds);
    cpus.push_back(call.run.cpuSeconds * 1000);
  }
  const Spread percent = SpreadOf(percents);
  std::printf(
      "  %-9s %% of one core: median %6.2f  worst %6.2f  (min %5.2f);  median %6.2f s "
      "wall, %7.1f ms CPU\n",
      label, percent.median, percent.max, percent.min, SpreadOf(walls).median,
      SpreadOf(cpus).median);
}

// Runs the converter and the sender in turn at one rate; false when a run fails. With a
// flood the converter's report is the telnet one, which the sender does not speak: the
// converter runs alone then, and its peak memory is printed.
bool MeasureRate(const Listener& listener, const std::string& dir, int names, int baud, int runs,
                 const Hostility& flood) {
  std::vector<Call> converter, sender;
  const std::string report = dir + "/report.bin";
  for (int run = 1; run <= runs; ++run) {
    converter.push_back(RunConverter(listener, dir, names, baud, flood));
    const Call& door = converter.back();
    if (door.run.exitStatus != 0 || door.received.empty()) {
      std::printf("the converter failed: exit %d, %zu bytes received (see %s/err.txt)\n",
                  door.run.exitStatus, door.received.size(), dir.c_str());
      return false;
    }
    if (!flood.bytes.empty()) {
      std::printf("  run %2d: converter %5.2f %%, peak memory %ld KiB\n", run, door.Percent(),
                  door.run.peakKilobytes);
      std::fflush(stdout);
      continue;
    }
    if (run == 1 && !WriteFile(report, door.received)) return false;
    sender.push_back(RunSender(listener, dir, report, baud));
    if (sender.back().run.exitStatus != 0 || sender.back().received != converter[0].received) {
      std::printf("the paced sender failed: exit %d, %zu bytes received of %zu\n",
                  sender.back().run.exitStatus, sender.back().received.size(),
                  converter[0].received.size());
      return false;
    }
    std::printf("  run %2d: converter %5.2f %%  sender %5.2f %%\n", run, door.Percent(),
                sender.back().Percent());
    std::fflush(stdout);
  }
  std::printf("%d bps: report of %d lines, %zu bytes, over loopback TCP, %d runs of each\n", baud,
              names, converter[0].received.size(), runs);
  Report("converter", converter);
  if (!sender.empty()) Report("sender", sender);
  const double goal = GoalPercent(baud);
  if (goal > 0) {
    std::vector<double> percents;
    for (const Call& call : converter) percents.push_back(call.Percent());
    const Spread percent = SpreadOf(percents);
    const bool met = percent.median <= goal && percent.max <= 2 * goal;
    std::printf("  goal: converter median at most %.0f %%, no run above %.0f %%: %s\n", goal,
                2 * goal, met ? "met" : "MISSED");
  }
  std::fflush(stdout);
  return true;
}

const char kUsage[] =
    "usage: bench_connection [--runs N] [--baud B]... [--names N]\n"
    "  --runs N    runs of the converter and of the paced sender at each rate (default 10)\n"
    "  --baud B    a line rate; several may be given (default 2400 and 115200)\n"
    "  --names N   report lines (default 20 up to 9600 bps, 400 above)\n"
    "  --flood refuse|nop\n"
    "              a hostile telnet caller: refused negotiation or IAC NOP sent as fast\n"
    "              as the socket takes it, nothing read, before it reads the report\n"
    "  --flood-seconds S  how long the flood lasts (default 5)\n";

}  // namespace

int main(int argc, char** argv) {
  int runs = kDefaultRuns;
  int names = 0;
  std::vector<int> rates;
  Hostility flood;
  flood.seconds = kDefaultFloodSeconds;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--flood") == 0 && hasValue) {
      const char* name = argv[++i];
      flood.bytes.clear();
      for (const Flood& known : kFloods)
        if (std::strcmp(name, known.name) == 0) flood.bytes = known.bytes;
      if (flood.bytes.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      continue;
    }
    if (std::strcmp(argv[i], "--flood-seconds") == 0 && hasValue) {
      flood.seconds = std::atof(argv[++i]);
      continue;
    }
    if (std::strcmp(argv[i], "--runs") == 0 && hasValue) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--baud") == 0 && hasValue) {
      rates.push_back(std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--names") == 0 && hasValue) {
      names = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fputs(kUsage, std::strcmp(argv[i], "--help") == 0 ? stdout : stderr);
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  if (rates.empty()) rates.assign(std::begin(kDefaultRates), std::end(kDefaultRates));
  const std::string dir = TempDirectory();
  Listener listener;
  if (dir.empty() || !listener.Open()) return 1;
  const std::string node = std::string(VX_BENCH_VXHOST) + " node " + dir +
                           " 0 --user-name 'JOHN DOE' --local-logon 0 --ansi 1 --com-port 1 "
                           "--time-left 60 >/dev/null";
  if (std::system(node.c_str()) != 0) return 1;
  bool ok = true;
  for (int baud : rates) {
    ok = MeasureRate(listener, dir, names > 0 ? names : DefaultNames(baud), baud, runs, flood);
    if (!ok) break;
  }
  close(listener.fd);
  if (ok) std::system(("rm -rf '" + dir + "'").c_str());
  return ok ? 0 : 1;
}
