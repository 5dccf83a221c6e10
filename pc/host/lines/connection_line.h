// A serial line over a real caller's connection (PCSIM_LINE<n>=tcp-listen:..., tcp:...,
// fd:..., pty..., device:...). The caller's bytes wait here until the port takes them, one
// frame after another, held back while the port's RTS is low; each byte the port sends goes
// to the connection when it leaves the port, but never sooner after the one before than its
// frame on the wall clock, so it reaches the caller at the line's rate even when the machine
// clock lagged and catches up; the bytes that leave within a millisecond go in one write.
// A connection that cannot take more just now leaves the bytes queued here, in order; while
// many are queued CTS drops, as a modem's does when its buffer fills. The modem lines are
// the connection's: when it is lost, DCD drops. DTR, RTS and the port's settings go on to
// the connection.
#pragma once

#include <stdint.h>

#include <deque>
#include <memory>

#include "pc/host/lines/connection.h"
#include "pc/host/lines/serial_line.h"
#include "pc/host/machine/clock.h"
#include "pc/host/machine/scheduler.h"

// Queued output above which CTS drops, and below which it rises again.
constexpr size_t kHostLineHoldMark = 4096;
constexpr size_t kHostLineResumeMark = 1024;
// The caller's bytes read ahead of the port; more stay with the connection. Every byte
// read counts: the data until the port takes it, a byte that carried none (a protocol's
// command) until its frame time at the port's rate has passed, as on a modem's line.
constexpr size_t kHostLineReadAhead = 4096;
// A wait wakes for input only with this much of the read-ahead free, so that a caller who
// sends faster than the port takes wakes it a quarter of the read-ahead at a time.
constexpr size_t kHostLineWakeRoom = kHostLineReadAhead / 4;
// How often a running program's line looks at the connection for input and its state,
// in machine time; a wait that the connection ends looks at once.
constexpr uint64_t kHostLinePollNanos = kNanosPerMillisecond;
// The shortest wall-clock time between two writes to the connection: the bytes that leave
// meanwhile go together in the next one.
constexpr uint64_t kHostLineWriteNanos = kNanosPerMillisecond;

class HostConnectionLine final : public HostSerialLine, public HostWaitSource {
 public:
  // `time` gives the machine clock, for when queued bytes are due, and the wall clock on
  // the same scale, for when they may leave.
  HostConnectionLine(std::unique_ptr<HostConnection> connection, HostTimeSource& time);

  // A change is due at once when the caller's bytes or the connection's state changed
  // since the port last looked (the connection looked at every kHostLinePollNanos, and
  // when a wait on it ended), dated at the machine time of the look that found it.
  uint64_t NextChangeNanos() override;
  void Advance(uint64_t nanos) override;
  uint8_t ModemLines() override { return lines_; }
  bool TakeByte(uint8_t* byte) override;

  void LineTransmit(uint64_t nanos, uint8_t byte) override;
  void LineControl(uint64_t nanos, bool dtr, bool rts) override;
  void LineSettings(uint64_t nanos, const HostLineSettings& settings) override;

  // Input is waited for only while there is room to read it ahead: a caller who sends more
  // than the port takes would otherwise end every wait at once.
  // Room to write is waited for only when the connection took less than it was given, or
  // while the connection's own bytes wait.
  int WaitFd(bool* toRead, bool* toWrite) override;
  void Woken() override { pollNow_ = true; }
  // A wait on the connection's input ended without any: the next look need not read.
  void Quiet() override { quiet_ = WatchesInput(); }
  // When the next queued byte may leave, on the wall clock.
  uint64_t WakeNanos() override;

  // At exit: sends what is still queued, each byte not before its time, giving up when the
  // connection has taken nothing for `stallNanos` of wall-clock time.
  void Drain(uint64_t stallNanos);

  // Bytes sent by the port that the connection has not taken yet.
  size_t Queued() const { return out_.size(); }

 private:
  struct Outgoing {
    uint64_t due;   // machine time
    uint64_t sent;  // wall time at which the port let it go
    uint8_t byte;
  };

  // Sends the due bytes, reads what the caller sent, and notes a change of the lines.
  void Poll();
  // Sends the bytes due at machine time `now`, as many as the connection takes.
  void SendDue(uint64_t now);
  // Wall time at which byte `i` of the queue ends its frame, the one before it ending at
  // `before`.
  uint64_t LeavesAt(size_t i, uint64_t before, uint64_t wall) const;
  void Receive();
  // Input is waited for (WaitFd).
  bool WatchesInput() const;
  // The room left in the read-ahead.
  size_t ReadRoom() const;
  // Lets go the command bytes whose frame time has passed at machine time `now`.
  void ReleaseCommands(uint64_t now);
  // At the exit, after a wait for room ended without it: true when the connection turns out
  // to be gone (what the caller still sent is read and discarded meanwhile).
  bool FoundGone();
  void UpdateLines();

  std::unique_ptr<HostConnection> connection_;
  HostTimeSource& time_;
  std::deque<uint8_t> in_;
  std::deque<Outgoing> out_;
  size_t commandBytes_ = 0;     // read without data, still counted in the read-ahead
  uint64_t commandsSince_ = 0;  // when the oldest of those started its frame
  uint8_t lines_ = 0;
  bool changed_ = false;  // since the port last looked
  bool holding_ = false;  // CTS dropped for the queued output
  bool rts_ = false;
  uint64_t seen_ = 0;  // the latest machine time the port reported
  bool pollNow_ = true;
  bool quiet_ = false;       // the last wait found no input
  uint64_t polled_ = 0;      // when the connection was last looked at
  uint64_t frameNanos_ = 0;  // of the port's settings (0 until it reports them)
  // Wall time: the end of the last written byte's frame, and of the last write; the
  // machine time before which the next write need not be tried.
  uint64_t lineFree_ = 0;
  uint64_t written_ = 0;
  uint64_t sendCheck_ = 0;
  bool wroteAny_ = false;
  bool blocked_ = false;  // the connection took less than it was given
};
