// Answering a caller on a TCP port, and connecting out.
#include "pc/host/lines/socket_connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/host/machine/message.h"

namespace {

// How long a connection out may take to be answered.
constexpr int kConnectMillis = 10 * 1000;

// Owns the list getaddrinfo allocates, so each return path of the functions that hold one frees
// it.
struct AddressList {
  addrinfo* first = nullptr;
  ~AddressList() {
    if (first != nullptr) freeaddrinfo(first);
  }
};

// `host`:`port` resolved; "" or the reason it cannot be.
std::string Resolve(const std::string& host, uint16_t port, bool passive, AddressList* list) {
  addrinfo hints{};
  // Both IPv4 and IPv6 addresses are wanted; the callers try them in the order the resolver gives.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  const std::string service = std::to_string(port);
  const int failed = getaddrinfo(host.c_str(), service.c_str(), &hints, &list->first);
  if (failed != 0) return HostEscaped(host) + ": " + gai_strerror(failed);
  return "";
}

// The address as messages show it. Brackets keep the colons of an IPv6 address apart from the
// port: "::1" with port 23 gives "[::1]:23".
std::string Where(const std::string& host, uint16_t port) {
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Asks the socket for its port, because one bound to port 0 is given a number by the system. 0
// when the socket cannot tell.
uint16_t PortOf(int fd) {
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) return 0;
  if (bound.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

std::unique_ptr<HostConnection> Connected(int fd) {
  const int on = 1;
  // Small writes go out at once instead of waiting for earlier data to be acknowledged, which
  // would delay single typed or echoed bytes.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return std::unique_ptr<HostConnection>(new HostFdConnection(fd, false));
}

// A listening socket on the first of `list` that takes one; -1 with the reason in `error`.
int Listen(const AddressList& list, std::string* error) {
  for (const addrinfo* at = list.first; at != nullptr; at = at->ai_next) {
    const int fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
    if (fd < 0) {
      *error = std::strerror(errno);
      continue;
    }
    const int on = 1;
    // Lets a new run bind the port while closed connections of an earlier run still linger on it.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, at->ai_addr, at->ai_addrlen) == 0 && listen(fd, 1) == 0) return fd;
    *error = std::strerror(errno);
    // The next address gets a fresh socket, as its family may differ. If none works, the error of
    // the last one tried remains.
    close(fd);
  }
  return -1;
}

// Connects `fd` to `at` within kConnectMillis; 0 or the error.
int ConnectWithin(int fd, const addrinfo* at) {
  // Without this, connect would block for as long as the system allows; now it answers EINPROGRESS
  // and the poll below limits the wait. The descriptor stays non-blocking after success.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  if (connect(fd, at->ai_addr, at->ai_addrlen) == 0) return 0;
  if (errno != EINPROGRESS) return errno;
  pollfd ready{fd, POLLOUT, 0};
  int got;
  while ((got = poll(&ready, 1, kConnectMillis)) < 0 && errno == EINTR) {
  }
  if (got == 0) return ETIMEDOUT;
  // A refused connection makes the socket writable too, so only SO_ERROR tells success (0) from
  // failure.
  int result = 0;
  socklen_t size = sizeof result;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size) != 0) return errno;
  return result;
}

}  // namespace

// Resolves, listens and then blocks until a caller connects, with no time limit. The note goes out
// only once the socket is listening, so whoever reads it can connect at once, and it shows the
// port actually bound.
std::unique_ptr<HostConnection> HostAnswerCaller(const std::string& address, uint16_t port,
                                                 const std::string& label, std::string* error) {
  AddressList list;
  std::string why = Resolve(address, port, true, &list);
  const int listener = why.empty() ? Listen(list, &why) : -1;
  if (listener < 0) {
    *error = "cannot listen on " + HostEscaped(Where(address, port)) + " (" + why + ")";
    return nullptr;
  }
  HostNote("%s: waiting for a caller on %s", label.c_str(),
           HostEscaped(Where(address, PortOf(listener))).c_str());
  int fd;
  // A signal, or a caller that gave up before being accepted, does not end the wait.
  while ((fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) < 0 &&
         (errno == EINTR || errno == ECONNABORTED)) {
  }
  // Kept because closing the listener may change errno.
  const int acceptError = errno;
  close(listener);  // one caller: the next is refused
  if (fd < 0) {
    *error = "no caller answered (" + std::string(std::strerror(acceptError)) + ")";
    return nullptr;
  }
  return Connected(fd);
}

std::unique_ptr<HostConnection> HostConnectTo(const std::string& host, uint16_t port,
                                              std::string* error) {
  AddressList list;
  std::string why = Resolve(host, port, false, &list);
  // A failed resolution leaves its reason in why, which skips the loop and goes straight into the
  // message.
  for (const addrinfo* at = list.first; why.empty() && at != nullptr; at = at->ai_next) {
    const int fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
    const int failed = fd < 0 ? errno : ConnectWithin(fd, at);
    if (failed == 0) return Connected(fd);
    if (fd >= 0) close(fd);
    // A non-empty why ends the loop, so it is set only at the last address. Failures of earlier
    // ones are passed over: with two addresses, only the second one's error is reported.
    if (at->ai_next == nullptr) why = std::strerror(failed);
  }
  *error = "cannot connect to " + HostEscaped(Where(host, port)) + " (" + why + ")";
  return nullptr;
}
