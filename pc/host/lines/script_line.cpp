// The scripted caller.
#include "pc/host/lines/script_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "pc/host/machine/open_without_waiting.h"

namespace {

// A script longer than this is no script (a device that never ends, such as /dev/zero).
constexpr size_t kMaxScriptBytes = 16 << 20;

}  // namespace

HostScriptLine::HostScriptLine(std::vector<CallerScriptEvent> events)
    : events_(std::move(events)) {}

bool HostScriptLine::Load(const std::string& path, std::vector<CallerScriptEvent>* events,
                          std::string* error) {
  // Not waiting for a writer: a pipe that nobody writes reads as empty.
  const int fd = HostOpenWithoutWaiting(path, O_RDONLY | O_CLOEXEC);
  // From here the stream owns the descriptor, and fclose closes both. If fdopen fails, the
  // descriptor is still ours and is closed below.
  std::FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
  if (file == nullptr) {
    // Saved first, since close may change errno before the message is made.
    const int openError = errno;
    if (fd >= 0) close(fd);
    *error = path + ": cannot be read (" + std::strerror(openError) + ")";
    return false;
  }
  std::string text;
  char buffer[65536];
  size_t got;
  // The size is tested before each read, so an endless input stops at most one buffer past the
  // limit. A script of exactly 16 MiB still passes.
  while (text.size() <= kMaxScriptBytes && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  // Taken before fclose, which may set errno itself.
  const int readError = errno;
  std::fclose(file);
  if (failed) {
    *error = path + ": cannot be read (" + std::strerror(readError) + ")";
    return false;
  }
  if (text.size() > kMaxScriptBytes) {
    *error = path + ": longer than 16 MiB, too long for a caller script";
    return false;
  }
  std::string what;
  if (!ParseCallerScript(text.data(), text.size(), events, &what)) {
    *error = path + ", " + what;
    return false;
  }
  return true;
}

uint64_t HostScriptLine::NextChangeNanos() {
  return next_ < events_.size() ? events_[next_].nanos : UINT64_MAX;
}

// Applies events in list order, and next_ only moves forward. With events at 100, 100 and 250,
// Advance(200) applies the first two, and NextChangeNanos then answers 250.
void HostScriptLine::Advance(uint64_t nanos) {
  while (next_ < events_.size() && events_[next_].nanos <= nanos) Apply(events_[next_++]);
}

void HostScriptLine::Apply(const CallerScriptEvent& event) {
  uint8_t bit = 0;
  switch (event.kind) {
    case CallerEventKind::Dcd:
      bit = HostModemLine::Dcd;
      break;
    case CallerEventKind::Dsr:
      bit = HostModemLine::Dsr;
      break;
    case CallerEventKind::Cts:
      bit = HostModemLine::Cts;
      break;
    case CallerEventKind::Ri:
      bit = HostModemLine::Ri;
      break;
    case CallerEventKind::Send:
      // Sent bytes join the queue whatever RTS is, and the return skips the level update below,
      // which is for modem lines only.
      ready_.insert(ready_.end(), event.bytes.begin(), event.bytes.end());
      return;
  }
  // Changes this one line and keeps the others: with lines_ at 0x05, CTS going low leaves 0x01.
  lines_ = event.level ? static_cast<uint8_t>(lines_ | bit) : static_cast<uint8_t>(lines_ & ~bit);
}

bool HostScriptLine::TakeByte(uint8_t* byte) {
  // rts_ starts false, so no byte is handed over until LineControl has reported RTS high.
  if (!rts_ || ready_.empty()) return false;
  CallerByteRun& run = ready_.front();
  *byte = run.byte;
  // A run stays at the front until its count is used up: a count of 3 gives the same byte to three
  // calls.
  if (--run.count == 0) ready_.pop_front();
  return true;
}
