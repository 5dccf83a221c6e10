// Telnet over a connection: the protocol's bytes in and out of the inner connection, the
// rest of the connection (its descriptor, modem lines, control lines, settings) passed on.
#include <poll.h>

#include <algorithm>
#include <vector>

#include "pc/host/lines/telnet_connection.h"
#include "pc/host/lines/telnet_protocol.h"

namespace {

// At the end, how long the wire may take no byte before what is left unsent is given up.
constexpr int kCloseStallMillis = 1000;
// The most wire bytes waiting for room: no more of the caller's bytes are read while as
// many wait, so that a caller who sends negotiation and never reads the replies is held by
// its own connection's flow control. A read never brings more replies than bytes.
constexpr size_t kPendingLimit = 4096;

class TelnetConnection final : public HostConnection {
 public:
  explicit TelnetConnection(std::unique_ptr<HostConnection> inner) : inner_(std::move(inner)) {
    protocol_.Greet(&pending_);
    Flush();
  }
  ~TelnetConnection() override;
  TelnetConnection(const TelnetConnection&) = delete;
  TelnetConnection& operator=(const TelnetConnection&) = delete;

  int WaitFd() const override { return inner_->WaitFd(); }
  long Read(uint8_t* bytes, size_t size) override;
  long Write(const uint8_t* bytes, size_t size) override;
  uint8_t ModemLines() override {
    Flush();
    return inner_->ModemLines();
  }
  void SetControl(bool dtr, bool rts) override { inner_->SetControl(dtr, rts); }
  void ApplySettings(const HostLineSettings& settings) override { inner_->ApplySettings(settings); }
  bool WantsInput() const override {
    return pending_.size() < kPendingLimit && inner_->WantsInput();
  }
  bool WantsRoom() const override { return !pending_.empty() || inner_->WantsRoom(); }
  size_t TakeCommandBytes() override {
    const size_t count = commandBytes_;
    commandBytes_ = 0;
    return count;
  }

 private:
  // Sends what is pending as far as the inner connection takes it; false when it is gone.
  bool Flush();

  std::unique_ptr<HostConnection> inner_;
  TelnetProtocol protocol_;
  std::vector<uint8_t> pending_;  // bytes for the wire that the inner connection has not taken
  size_t commandBytes_ = 0;       // bytes read that carried no data, since the line asked
};

TelnetConnection::~TelnetConnection() {
  // The port counted the bytes still pending as sent: they go out before the connection
  // closes, unless the caller stops taking bytes.
  while (Flush() && !pending_.empty()) {
    pollfd room{inner_->WaitFd(), POLLOUT, 0};
    if (room.fd < 0 || poll(&room, 1, kCloseStallMillis) <= 0) break;
  }
}

bool TelnetConnection::Flush() {
  size_t sent = 0;
  while (sent < pending_.size()) {
    const long n = inner_->Write(pending_.data() + sent, pending_.size() - sent);
    if (n < 0) return false;
    if (n == 0) break;
    sent += static_cast<size_t>(n);
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(sent));
  return true;
}

long TelnetConnection::Read(uint8_t* bytes, size_t size) {
  if (!Flush()) return -1;
  if (pending_.size() >= kPendingLimit) return 0;
  // The data is never longer than what arrived, so it is decoded in place.
  const long n = inner_->Read(bytes, std::min(size, kPendingLimit - pending_.size()));
  if (n <= 0) return n;
  size_t count = 0;
  for (long i = 0; i < n; ++i) {
    uint8_t data = 0;
    if (protocol_.Receive(bytes[i], &data, &pending_)) bytes[count++] = data;
  }
  commandBytes_ += static_cast<size_t>(n) - count;
  // A reply that finds the connection gone shows at the next call; the data is the caller's.
  Flush();
  return static_cast<long>(count);
}

long TelnetConnection::Write(const uint8_t* bytes, size_t size) {
  // New bytes are taken only when the wire has room for them; once encoded they are kept
  // until the inner connection takes them, so that a short write loses nothing.
  if (!Flush()) return -1;
  if (!pending_.empty()) return 0;
  for (size_t i = 0; i < size; ++i) protocol_.Send(bytes[i], &pending_);
  if (!Flush()) return -1;
  return static_cast<long>(size);
}

}  // namespace

std::unique_ptr<HostConnection> HostTelnetConnection(std::unique_ptr<HostConnection> inner) {
  return std::make_unique<TelnetConnection>(std::move(inner));
}
