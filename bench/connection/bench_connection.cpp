// Processor time of the Linux program while it sends a report to a real caller at a low
// line rate: the converter as a door on COM1, a 16550A at 2400 bps, its line an inherited
// socket (PCSIM_LINE1=fd:<n>) read by this program, in real time. Most of the run is
// waiting for the line, which should cost next to nothing. The floor is the same run in
// virtual time with a scripted caller: the same work with no waiting at all.
// With --flood the caller is hostile: over telnet (fd:<n>,telnet) it first sends refused
// negotiation (IAC DO 18h) or commands without data (IAC NOP) as fast as the socket takes
// them for a few seconds, reading nothing, and only then reads the report; the door's
// processor time and peak memory should stay as small as with a quiet caller.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"

namespace {

constexpr int kDefaultNames = 20;
constexpr int kDefaultBaud = 2400;
constexpr double kDefaultFloodSeconds = 5;

// The hostile callers' floods, by name.
struct Flood {
  const char* name;
  const char* bytes;
};
constexpr Flood kFloods[] = {{"refuse", "\xFF\xFD\x18"}, {"nop", "\xFF\xF1"}};

// The caller on `fd`: sends `flood` (when not empty) for `seconds` without reading, then
// reads until the converter has ended. Counts what it sent and received.
void Call(int fd, const std::string& flood, double seconds, size_t* sent, size_t* received) {
  if (!flood.empty()) {
    std::string chunk;
    while (chunk.size() < 4096) chunk += flood;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      pollfd room{fd, POLLOUT, 0};
      if (poll(&room, 1, 10) <= 0) continue;
      const ssize_t n = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) *sent += static_cast<size_t>(n);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
    }
  }
  char bytes[4096];
  ssize_t got;
  while ((got = read(fd, bytes, sizeof bytes)) > 0) *received += static_cast<size_t>(got);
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

std::vector<std::string> Environment(const std::string& dir, const std::string& line,
                                     const char* time, int baud) {
  const char* path = std::getenv("PATH");
  return {"PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
          "PCEXPRESS=" + dir,
          "DSZLOG=DSZ.LOG",
          "PCSIM_COM1=16550A,baud=" + std::to_string(baud),
          "PCSIM_LINE1=" + line,
          std::string("PCSIM_TIME=") + time};
}

// One run of the converter in `dir` on `line`, with a fresh transfer log.
ChildRun RunConverter(const std::string& dir, int names, const std::string& line, const char* time,
                      int baud) {
  if (!WriteFile(dir + "/DSZ.LOG", TransferLog(names))) return ChildRun{};
  return RunChild(VX_BENCH_CONVERTER, {"1", "h", "H", "6000", "3000"},
                  Environment(dir, line, time, baud), dir, "/dev/null", dir + "/err.txt");
}

}  // namespace

int main(int argc, char** argv) {
  int names = kDefaultNames;
  int baud = kDefaultBaud;
  const Flood* flood = nullptr;
  double floodSeconds = kDefaultFloodSeconds;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--names") == 0 && i + 1 < argc) {
      names = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--baud") == 0 && i + 1 < argc) {
      baud = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--flood-seconds") == 0 && i + 1 < argc) {
      floodSeconds = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--flood") == 0 && i + 1 < argc) {
      const char* name = argv[++i];
      for (const Flood& known : kFloods)
        if (std::strcmp(known.name, name) == 0) flood = &known;
      if (flood == nullptr) return 2;
    } else {
      std::printf(
          "usage: bench_connection [--names N] [--baud B] [--flood refuse|nop] "
          "[--flood-seconds S]   (default %d, %d, no flood, %.0f)\n",
          kDefaultNames, kDefaultBaud, kDefaultFloodSeconds);
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  const std::string dir = TempDirectory();
  if (dir.empty()) return 1;
  const std::string node = std::string(VX_BENCH_VXHOST) + " node " + dir +
                           " 0 --user-name 'JOHN DOE' --local-logon 0 --ansi 1 --com-port 1 "
                           "--time-left 60 >/dev/null";
  if (std::system(node.c_str()) != 0 ||
      !WriteFile(dir + "/caller.txt", "0s dcd 1\n0s dsr 1\n0s cts 1\n"))
    return 1;

  // The caller's end is this program's alone; the converter inherits the other.
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 1;
  fcntl(pair[1], F_SETFD, 0);
  size_t sent = 0, received = 0;
  const std::string floodBytes = flood != nullptr ? flood->bytes : "";
  std::thread caller([&] { Call(pair[0], floodBytes, floodSeconds, &sent, &received); });
  const std::string line = "fd:" + std::to_string(pair[1]) + (flood != nullptr ? ",telnet" : "");
  const ChildRun live = RunConverter(dir, names, line, "real", baud);
  close(pair[1]);  // the converter's copy went with it: the reader sees the end
  caller.join();
  close(pair[0]);
  const ChildRun floor = RunConverter(dir, names, "script:caller.txt", "virtual", baud);
  std::system(("rm -rf '" + dir + "'").c_str());
  if (live.exitStatus != 0 || floor.exitStatus != 0) {
    std::printf("a run failed: exit %d (real connection), %d (floor)\n", live.exitStatus,
                floor.exitStatus);
    return 1;
  }
  const double percent = 100.0 * live.cpuSeconds / live.wallSeconds;
  std::printf("report of %d lines, %zu bytes at %d bps to a socket (PCSIM_LINE1=%s)\n", names,
              received, baud, flood != nullptr ? "fd:<n>,telnet" : "fd:<n>");
  if (flood != nullptr)
    std::printf("  the caller sent %zu bytes of %s in its first %.0f s, reading nothing\n", sent,
                flood->name, floodSeconds);
  std::printf("  real time:    %6.2f s wall, %7.1f ms CPU: %.2f %% of one core (goal < 2 %%)\n",
              live.wallSeconds, live.cpuSeconds * 1000, percent);
  std::printf("  peak memory:  %6ld KiB\n", live.peakKilobytes);
  std::printf("  floor:        %6.2f s wall, %7.1f ms CPU (virtual time, scripted caller)\n",
              floor.wallSeconds, floor.cpuSeconds * 1000);
  return 0;
}
