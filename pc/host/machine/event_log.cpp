// The event files' buffers. A signal handler may write a buffer while the program appends
// to it: it takes only the whole lines counted so far, and a flush, which empties the
// buffer, runs with the terminating signals held off.
#include "pc/host/machine/event_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pc/host/machine/message.h"
#include "pc/host/machine/terminating_signals.h"

namespace {

constexpr size_t kBufferSize = 64 * 1024;
// Room for the time and the line's end beside an event's text.
constexpr size_t kLongestNanos = 20;
// The trace and the eight captures.
constexpr int kMostLogs = 9;

HostEventLog* volatile openLogs[kMostLogs] = {};

bool WriteAll(int fd, const char* data, size_t size, size_t* written, int* error) {
  *written = 0;
  while (*written < size) {
    const ssize_t put = write(fd, data + *written, size - *written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      *error = put < 0 ? errno : 0;
      return false;
    }
    *written += static_cast<size_t>(put);
  }
  return true;
}

void Register(HostEventLog* log) {
  bool first = true;
  for (HostEventLog* open : openLogs) first = first && open == nullptr;
  for (HostEventLog* volatile& slot : openLogs)
    if (slot == nullptr) {
      slot = log;
      break;
    }
  if (first) HostAddLastStep(HostEventLog::WriteAllAtSignal);
}

void Unregister(HostEventLog* log) {
  bool last = true;
  for (HostEventLog* volatile& slot : openLogs) {
    if (slot == log) slot = nullptr;
    last = last && slot == nullptr;
  }
  if (last) HostRemoveLastStep(HostEventLog::WriteAllAtSignal);
}

}  // namespace

void HostEventLog::Attach(int fd, const std::string& failureName) {
  Close();
  if (buffer_ == nullptr) buffer_.reset(new char[kBufferSize]);
  failureName_ = failureName;
  failed_ = false;
  used_ = 0;
  HostTerminatingSignalsHeld held;
  fd_ = fd;
  Register(this);
}

void HostEventLog::Append(uint64_t nanos, const char* text, size_t length) {
  if (fd_ < 0 || failed_) return;
  if (length > kBufferSize - kLongestNanos - 2) length = kBufferSize - kLongestNanos - 2;
  if (used_ + kLongestNanos + length + 2 > kBufferSize) Flush();
  if (failed_) return;
  // The line goes in past the counted bytes; counting it makes it the handler's.
  char* at = buffer_.get() + used_;
  char digits[kLongestNanos];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + nanos % 10);
    nanos /= 10;
  } while (nanos != 0);
  while (count > 0) *at++ = digits[--count];
  *at++ = ' ';
  std::memcpy(at, text, length);
  at += length;
  *at++ = '\n';
  used_ = static_cast<size_t>(at - buffer_.get());
}

bool HostEventLog::WriteOut(size_t from, int* error) {
  size_t written = 0;
  const bool whole = WriteAll(fd_, buffer_.get() + from, used_ - from, &written, error);
  if (whole) return true;
  // The capture ends before the line that did not go out whole; its time starts it.
  const char* line = buffer_.get() + from + written;
  while (line > buffer_.get() && line[-1] != '\n') --line;
  if (!failureName_.empty())
    HostNote("%s: cannot be written (%s); it ends before %llu ns", failureName_.c_str(),
             *error != 0 ? std::strerror(*error) : "nothing written",
             std::strtoull(line, nullptr, 10));
  return false;
}

void HostEventLog::Flush() {
  if (fd_ < 0 || failed_ || used_ == 0) return;
  HostTerminatingSignalsHeld held;
  int error = 0;
  failed_ = !WriteOut(0, &error);
  used_ = 0;
}

void HostEventLog::Close() {
  if (fd_ < 0) return;
  Flush();
  HostTerminatingSignalsHeld held;
  Unregister(this);
  close(fd_);
  fd_ = -1;
}

void HostEventLog::WriteAllAtSignal() {
  for (HostEventLog* log : openLogs) {
    if (log == nullptr || log->failed_ || log->fd_ < 0) continue;
    size_t written = 0;
    int error = 0;
    (void)WriteAll(log->fd_, log->buffer_.get(), log->used_, &written, &error);
  }
}
