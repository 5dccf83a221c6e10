// The floor of the connection benchmark: the least a program can do to send a given text
// to a caller at a line rate. It connects to 127.0.0.1:<port> as the simulated PC does
// (TCP_NODELAY), and sends the bytes in real time as a line of <baud> bps (8N1) lets
// them out: it sleeps to an absolute time, then sends in one write every byte whose frame
// has ended, and never wakes twice within a millisecond. At the end it closes its sending
// side and waits for the caller to close, as the simulated PC ends a call.
//
// Usage: bench_paced_sender <file> <baud> <port>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int64_t kNanosPerSecond = 1000000000;
constexpr int64_t kNanosPerMillisecond = 1000000;
constexpr int64_t kBitsPerFrame = 10;  // start bit, 8 data bits, stop bit

int64_t Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * kNanosPerSecond + now.tv_nsec;
}

void SleepUntil(int64_t nanos) {
  const timespec until{static_cast<time_t>(nanos / kNanosPerSecond),
                       static_cast<long>(nanos % kNanosPerSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
  }
}

int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

bool SendAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t sent = send(fd, bytes, count, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes += sent;
    count -= static_cast<size_t>(sent);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_paced_sender <file> <baud> <port>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const int64_t baud = std::atol(argv[2]);
  const int fd = Connect(std::atoi(argv[3]));
  if (baud <= 0 || fd < 0) return 1;

  const int64_t frame = kBitsPerFrame * kNanosPerSecond / baud;
  const int64_t start = Now();
  size_t sent = 0;
  for (;;) {
    const int64_t now = Now();
    size_t due = static_cast<size_t>((now - start) / frame);
    if (due > text.size()) due = text.size();
    if (due > sent) {
      if (!SendAll(fd, text.data() + sent, due - sent)) return 1;
      sent = due;
    }
    if (sent == text.size()) break;
    const int64_t nextFrameEnd = start + static_cast<int64_t>(sent + 1) * frame;
    const int64_t soonest = now + kNanosPerMillisecond;
    SleepUntil(nextFrameEnd > soonest ? nextFrameEnd : soonest);
  }
  shutdown(fd, SHUT_WR);
  char discard[256];
  while (read(fd, discard, sizeof discard) > 0) {
  }
  close(fd);
  return 0;
}
