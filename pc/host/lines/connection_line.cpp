// The line over a real caller's connection.
#include "pc/host/lines/connection_line.h"

#include <poll.h>

#include <algorithm>
#include <utility>

#include "pc/host/machine/clock.h"

namespace {

// Bytes handed to the connection in one write.
constexpr size_t kWriteChunk = 512;
// How often the exit's drain tries a connection that has nothing to wait on.
constexpr uint64_t kRetryNanos = 10 * kNanosPerMillisecond;
// Reads of what the caller still sent, at most, when the drain looks whether it is gone.
constexpr int kGoneReads = 64;

// The time a frame of `settings` takes on the line: start bit, data, parity, stop bits.
uint64_t FrameNanos(const HostLineSettings& settings) {
  const uint64_t halfBits =
      2 * (1 + settings.dataBits + (settings.parity != 'N' ? 1 : 0)) + settings.stopHalfBits;
  const uint64_t baud = settings.baud != 0 ? settings.baud : 1;
  return halfBits * kNanosPerSecond / (2 * baud);
}

// Until the port reports its settings, the frames of the fastest rate (the shortest time).
constexpr uint32_t kFastestBaud = 115200;

}  // namespace

HostConnectionLine::HostConnectionLine(std::unique_ptr<HostConnection> connection,
                                       const HostClock& clock)
    : connection_(std::move(connection)), clock_(clock) {
  HostLineSettings fastest;
  fastest.baud = kFastestBaud;
  frameNanos_ = FrameNanos(fastest);
  UpdateLines();
  changed_ = false;  // the port reads the lines as it starts
}

uint64_t HostConnectionLine::NextChangeNanos() {
  Poll();
  return changed_ ? seen_ : UINT64_MAX;
}

void HostConnectionLine::Advance(uint64_t nanos) {
  seen_ = std::max(seen_, nanos);
  changed_ = false;
}

bool HostConnectionLine::TakeByte(uint8_t* byte) {
  if (!rts_ || in_.empty()) return false;
  *byte = in_.front();
  in_.pop_front();
  return true;
}

void HostConnectionLine::LineTransmit(uint64_t nanos, uint8_t byte) {
  seen_ = std::max(seen_, nanos);
  out_.push_back(Outgoing{nanos, byte});
  SendDue(clock_.Nanos());
  UpdateLines();
}

void HostConnectionLine::LineControl(uint64_t nanos, bool dtr, bool rts) {
  seen_ = std::max(seen_, nanos);
  rts_ = rts;
  connection_->SetControl(dtr, rts);
  UpdateLines();
}

void HostConnectionLine::LineSettings(uint64_t nanos, const HostLineSettings& settings) {
  seen_ = std::max(seen_, nanos);
  frameNanos_ = FrameNanos(settings);
  connection_->ApplySettings(settings);
}

int HostConnectionLine::WaitFd(bool* toRead, bool* toWrite) {
  *toRead = ReadRoom() >= kHostLineWakeRoom && connection_->WantsInput();
  *toWrite = !out_.empty() || connection_->WantsRoom();
  return connection_->WaitFd();
}

void HostConnectionLine::Poll() {
  const uint64_t now = clock_.Nanos();
  const size_t queued = out_.size();
  const bool changedBefore = changed_;
  SendDue(now);
  const bool look = pollNow_ || now - polled_ >= kHostLinePollNanos;
  if (look) {
    pollNow_ = false;
    polled_ = now;
    ReleaseCommands(now);
    Receive();
  }
  if (look || out_.size() != queued) UpdateLines();
  // What this look found happens now, not when the port last reported: dated back, the
  // caller's bytes would start their frames in the past and a run of them would complete
  // at once, before the program could take one.
  if (changed_ && !changedBefore) seen_ = std::max(seen_, now);
}

void HostConnectionLine::SendDue(uint64_t now) {
  while (!out_.empty() && out_.front().due <= now) {
    uint8_t chunk[kWriteChunk];
    size_t count = 0;
    while (count < out_.size() && count < kWriteChunk && out_[count].due <= now)
      chunk[count] = out_[count].byte, ++count;
    const long taken = connection_->Write(chunk, count);
    if (taken < 0) {
      out_.clear();  // the caller is gone: nobody will read them
      return;
    }
    out_.erase(out_.begin(), out_.begin() + taken);
    if (static_cast<size_t>(taken) < count) return;
  }
}

size_t HostConnectionLine::ReadRoom() const {
  const size_t held = in_.size() + commandBytes_;
  return held < kHostLineReadAhead ? kHostLineReadAhead - held : 0;
}

void HostConnectionLine::ReleaseCommands(uint64_t now) {
  if (commandBytes_ == 0 || now <= commandsSince_) return;
  const uint64_t frames = std::min<uint64_t>((now - commandsSince_) / frameNanos_, commandBytes_);
  commandBytes_ -= static_cast<size_t>(frames);
  commandsSince_ += frames * frameNanos_;
}

void HostConnectionLine::Receive() {
  const size_t room = ReadRoom();
  if (room == 0) return;
  uint8_t bytes[kHostLineReadAhead];
  const long got = connection_->Read(bytes, room);
  const size_t commands = connection_->TakeCommandBytes();
  if (commands > 0 && commandBytes_ == 0) commandsSince_ = clock_.Nanos();
  commandBytes_ += commands;
  if (got <= 0) return;
  in_.insert(in_.end(), bytes, bytes + got);
  changed_ = true;
}

void HostConnectionLine::UpdateLines() {
  if (out_.size() > kHostLineHoldMark) holding_ = true;
  if (out_.size() < kHostLineResumeMark) holding_ = false;
  uint8_t lines = connection_->ModemLines();
  if (holding_) lines = static_cast<uint8_t>(lines & ~HostModemLine::Cts);
  if (lines == lines_) return;
  lines_ = lines;
  changed_ = true;
}

void HostConnectionLine::Drain(uint64_t stallNanos) {
  uint64_t lastProgress = HostMonotonicNanos();
  for (;;) {
    const uint64_t now = clock_.Nanos();
    const size_t before = out_.size();
    SendDue(now);
    if (out_.empty()) return;
    const uint64_t wall = HostMonotonicNanos();
    if (out_.size() < before) lastProgress = wall;
    if (wall - lastProgress >= stallNanos) return;
    // Not yet due: sleep until it is; due but not taken: wait for room.
    const uint64_t due = out_.front().due;
    pollfd room{connection_->WaitFd(), POLLOUT, 0};
    const bool early = due > now;
    const uint64_t wait = early          ? due - now
                          : room.fd >= 0 ? stallNanos - (wall - lastProgress)
                                         : kRetryNanos;
    const timespec time = HostTimespecOf(wait);
    const bool waitsForRoom = !early && room.fd >= 0;
    const int ready = ppoll(&room, waitsForRoom ? 1 : 0, &time, nullptr);
    // A wait for room that ends without it is a hang-up or a failure: the drain ends at once
    // when the caller is gone, and otherwise does not turn into a spin.
    if (waitsForRoom && ready > 0 && (room.revents & POLLOUT) == 0) {
      if (FoundGone()) return;
      const timespec retry = HostTimespecOf(kRetryNanos);
      ppoll(nullptr, 0, &retry, nullptr);
    }
  }
}

bool HostConnectionLine::FoundGone() {
  uint8_t discarded[kWriteChunk];
  long got = 0;
  for (int i = 0; i < kGoneReads && (got = connection_->Read(discarded, sizeof discarded)) > 0;
       ++i) {
  }
  if (got >= 0) return false;
  out_.clear();  // nobody will read them
  return true;
}
