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
// How long before its end on the wall clock a byte may leave (the machine clock lags the wall
// clock by up to that much, see the release of the time slice), and how far behind the wall
// clock a late look puts the end of the next byte: a write a little late (the host's wake-up)
// costs the line nothing of its rate, one much later sends at most two milliseconds' worth.
constexpr uint64_t kEarlyNanos = kHostLineWriteNanos;
constexpr uint64_t kLateNanos = kHostLineWriteNanos;
// Reads of what the caller still sent, at most, when the drain looks whether it is gone.
constexpr int kGoneReads = 64;

// The time a frame of `settings` takes on the line: start bit, data, parity, stop bits (the
// stop bits counted in halves); 0 for no rate.
constexpr uint64_t FrameNanos(const HostLineSettings& settings) {
  const uint64_t halfBits =
      2 * (1 + settings.dataBits + (settings.parity != 'N' ? 1 : 0)) + settings.stopHalfBits;
  return settings.baud == 0 ? 0 : halfBits * kNanosPerSecond / (2 * settings.baud);
}

// Until the port reports its settings, bytes leave unpaced and a command byte counts for a
// frame of the fastest rate (the shortest time).
constexpr uint64_t kFastestFrameNanos = 10 * kNanosPerSecond / 115200;

}  // namespace

HostConnectionLine::HostConnectionLine(std::unique_ptr<HostConnection> connection,
                                       HostTimeSource& time)
    : connection_(std::move(connection)), time_(time) {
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
  // A reading of the wall clock taken since the port's time `nanos` is close enough: a late
  // look at the connection dates the byte's end back no further than that anyway.
  out_.push_back(Outgoing{nanos, time_.WallReaching(nanos), byte});
  SendDue(time_.MachineNanos());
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
  *toRead = WatchesInput();
  *toWrite = (blocked_ && !out_.empty()) || connection_->WantsRoom();
  return connection_->WaitFd();
}

bool HostConnectionLine::WatchesInput() const {
  return ReadRoom() >= kHostLineWakeRoom && connection_->WantsInput();
}

uint64_t HostConnectionLine::WakeNanos() {
  if (out_.empty() || blocked_) return UINT64_MAX;
  const uint64_t wall = time_.WallNanos();
  // A byte not due yet in machine time (the port ran ahead at exit) is due no sooner on
  // the wall clock, which the machine clock never passes.
  const uint64_t leaves = LeavesAt(0, lineFree_, wall);
  const uint64_t due = std::max(out_.front().due, leaves - std::min(leaves, kEarlyNanos));
  return wroteAny_ ? std::max(due, written_ + kHostLineWriteNanos) : due;
}

void HostConnectionLine::Poll() {
  const uint64_t now = time_.MachineNanos();
  // The scheduler asks at every step of the machine clock; between the connection's looks
  // nothing can change but what SendDue does, and that only once the last write is a
  // millisecond old (a byte the port let go meanwhile was offered as it came, and a wait
  // that the connection ended says so), unless the connection had no room.
  if (!pollNow_ && !blocked_ && now - polled_ < kHostLinePollNanos &&
      (out_.empty() || (wroteAny_ && now < sendCheck_)))
    return;
  const size_t queued = out_.size();
  const bool changedBefore = changed_;
  SendDue(now);
  const bool look = pollNow_ || now - polled_ >= kHostLinePollNanos;
  if (look) {
    pollNow_ = false;
    polled_ = now;
    ReleaseCommands(now);
    if (!quiet_) Receive();
    quiet_ = false;
  }
  if (look || out_.size() != queued) UpdateLines();
  // What this look found happens now, not when the port last reported: dated back, the
  // caller's bytes would start their frames in the past and a run of them would complete
  // at once, before the program could take one.
  if (changed_ && !changedBefore) seen_ = std::max(seen_, now);
}

// Each byte ends its frame on the wall clock a frame after the one before, and not before
// the port let it go; the first of a write ends a frame after the last write at the
// earliest, so that a byte that left early never lets the next leave sooner still. A look
// that comes late (the host busy, a long sleep) dates the next byte's end at most
// kLateNanos back, so that it sends no burst.
uint64_t HostConnectionLine::LeavesAt(size_t i, uint64_t before, uint64_t wall) const {
  const uint64_t late = wall - std::min(wall, kLateNanos);
  uint64_t next = i > 0 || wroteAny_ ? before + frameNanos_ : 0;
  if (i == 0 && wroteAny_) next = std::max(next, written_ + frameNanos_);
  return std::max(std::max(out_[i].sent, next), late);
}

// At most one write a millisecond while the connection takes everything; once it has been
// full, the rest goes as soon as it has room.
void HostConnectionLine::SendDue(uint64_t now) {
  if (out_.empty()) return;
  // The machine clock never runs ahead of the wall clock, so it says "not yet" sooner than
  // the wall clock (a system call) could, each time the scheduler looks: the wall clock is
  // read again only once the machine clock has moved on by what the last reading lacked.
  const bool waiting = wroteAny_ && !blocked_;
  if (waiting && now < sendCheck_) return;
  const uint64_t wall = time_.WallNanos();
  if (waiting && wall - written_ < kHostLineWriteNanos) {
    sendCheck_ = now + (written_ + kHostLineWriteNanos - wall);
    return;
  }
  for (size_t count = kWriteChunk; count == kWriteChunk && !out_.empty();) {
    uint8_t chunk[kWriteChunk];
    uint64_t ends[kWriteChunk];
    count = 0;
    for (uint64_t end = lineFree_; count < out_.size() && count < kWriteChunk; ++count) {
      end = LeavesAt(count, end, wall);
      if (out_[count].due > now || end > wall + kEarlyNanos) break;
      chunk[count] = out_[count].byte;
      ends[count] = end;
    }
    if (count == 0) return;
    const long taken = connection_->Write(chunk, count);
    if (taken < 0) {
      out_.clear();  // the caller is gone: nobody will read them
      return;
    }
    blocked_ = static_cast<size_t>(taken) < count;
    if (taken == 0) return;
    out_.erase(out_.begin(), out_.begin() + taken);
    lineFree_ = ends[taken - 1];
    written_ = wall;
    sendCheck_ = now + kHostLineWriteNanos;
    wroteAny_ = true;
    if (blocked_) return;
  }
}

size_t HostConnectionLine::ReadRoom() const {
  const size_t held = in_.size() + commandBytes_;
  return held < kHostLineReadAhead ? kHostLineReadAhead - held : 0;
}

void HostConnectionLine::ReleaseCommands(uint64_t now) {
  if (commandBytes_ == 0 || now <= commandsSince_) return;
  const uint64_t frame = frameNanos_ != 0 ? frameNanos_ : kFastestFrameNanos;
  const uint64_t frames = std::min<uint64_t>((now - commandsSince_) / frame, commandBytes_);
  commandBytes_ -= static_cast<size_t>(frames);
  commandsSince_ += frames * frame;
}

void HostConnectionLine::Receive() {
  const size_t room = ReadRoom();
  if (room == 0) return;
  uint8_t bytes[kHostLineReadAhead];
  const long got = connection_->Read(bytes, room);
  const size_t commands = connection_->TakeCommandBytes();
  if (commands > 0 && commandBytes_ == 0) commandsSince_ = time_.MachineNanos();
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
    const size_t before = out_.size();
    SendDue(time_.MachineNanos());
    if (out_.empty()) return;
    const uint64_t wall = HostMonotonicNanos();
    if (out_.size() < before) lastProgress = wall;
    if (wall - lastProgress >= stallNanos) return;
    // Not yet time: sleep until it is; the connection full: wait for room.
    const uint64_t next = WakeNanos();
    pollfd room{connection_->WaitFd(), POLLOUT, 0};
    const uint64_t lineWall = time_.WallNanos();
    const bool early = next != UINT64_MAX;
    const uint64_t wait = early          ? next - std::min(next, lineWall)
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
