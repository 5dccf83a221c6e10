// A real caller's connection behind a serial line of the simulated PC: a socket, a terminal,
// a pseudo-terminal or a serial device. The line (PCSIM_LINE<n>) paces what the port sends
// and presents the connection's state to the port as modem lines; the connection itself
// only moves bytes and reports whether the far side is still there.
#pragma once

#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <memory>
#include <string>

#include "pc/host/lines/raw_terminal.h"
#include "pc/host/lines/serial_line.h"

class HostConnection {
 public:
  virtual ~HostConnection() = default;

  // The descriptor that becomes readable when input (or the end of the connection)
  // arrives, for the scheduler to wait on; -1 when there is none.
  virtual int WaitFd() const = 0;
  // Reads what has arrived, without waiting: the count (0 when nothing is there yet), or -1
  // when the connection is gone (the far side hung up, a read error).
  virtual long Read(uint8_t* bytes, size_t size) = 0;
  // Sends bytes without waiting: the count taken (0 when the connection cannot take more
  // now), or -1 when the connection is gone (EPIPE, ECONNRESET, ...). Never raises SIGPIPE.
  virtual long Write(const uint8_t* bytes, size_t size) = 0;
  // The HostModemLine bits the far side presents, as long as the connection is up.
  virtual uint8_t ModemLines() = 0;
  // DTR and RTS as the port sets them.
  virtual void SetControl(bool dtr, bool rts) = 0;
  // The port's rate and framing, for a connection that has a real line to set.
  virtual void ApplySettings(const HostLineSettings& settings) = 0;

  // Whether reading may bring something now: false once the caller has closed its sending
  // side (a half-close: the connection is still up for what the port sends), and while
  // bytes of the connection's own wait for room. A wait then wakes for no input.
  virtual bool WantsInput() const { return true; }
  // Bytes of the connection's own (a protocol's replies) wait for room on the wire.
  virtual bool WantsRoom() const { return false; }
  // The bytes taken from the wire by the reads since the last call that carried nothing
  // for the port (a protocol's commands): the read-ahead counts them as it counts data.
  virtual size_t TakeCommandBytes() { return 0; }
};

// A connection over an open stream descriptor (a socket, a terminal, a pseudo-terminal's
// master): non-blocking reads and writes, DCD, DSR and CTS on while it is up, DTR dropped
// hangs it up; the hang-up of a controlling terminal is no signal. A socket whose caller
// has closed only its sending side stays up: it is gone when a write fails or the socket
// reports a reset or both directions closed. Owns the descriptor
// unless `keepOpen` (a descriptor inherited from the BBS, left open to it at exit, with
// its file flags and, for a terminal, its settings as they were: such a terminal is raw
// while the line uses it). A socket of its own ends with a normal close even when the
// caller has sent more than was read: it finishes sending, then discards the caller's
// bytes until the caller closes too (for two seconds at most).
class HostFdConnection : public HostConnection {
 public:
  HostFdConnection(int fd, bool keepOpen);
  ~HostFdConnection() override;
  HostFdConnection(const HostFdConnection&) = delete;
  HostFdConnection& operator=(const HostFdConnection&) = delete;

  int WaitFd() const override { return gone_ ? -1 : fd_; }
  long Read(uint8_t* bytes, size_t size) override;
  long Write(const uint8_t* bytes, size_t size) override;
  uint8_t ModemLines() override;
  void SetControl(bool dtr, bool rts) override;
  void ApplySettings(const HostLineSettings&) override {}
  bool WantsInput() const override { return !inputEnded_; }

 protected:
  int Fd() const { return fd_; }
  bool Gone() const { return gone_; }
  // Marks the connection gone and shuts a socket down (the far side sees the hang-up).
  void HangUp();

 private:
  // The end of a socket of its own: sent to the end, then closed without a reset.
  void FinishSending();

  int fd_;
  bool keepOpen_;
  bool socket_;
  // The descriptor is the process's controlling terminal: SIGHUP is ignored while it is
  // open (its earlier action comes back at the end).
  bool controllingTerminal_;
  struct sigaction hangUpAction_ = {};
  int flags_;               // the file status flags as they were, -1 when unknown
  int flagsUndoSlot_ = -1;  // the flags a terminating signal puts back
  // An inherited terminal, raw while the line uses it.
  HostRawTerminal terminal_;
  bool gone_ = false;
  bool inputEnded_ = false;  // a socket's caller has closed its sending side
  bool dtr_ = false;
};

// The descriptor of an fd:<n> line: one handed over to the program, open, and a socket or a
// terminal. A file, a pipe, /dev/null or an event descriptor is refused, and so is one that
// the machine opened itself (every one of those is close-on-exec, which a descriptor that
// came through the exec is not). Null with the reason in `error`.
std::unique_ptr<HostConnection> HostOpenInherited(int fd, std::string* error);

// What a file that is no terminal or socket is, for messages: "a regular file", "a pipe", ...
const char* HostFileKind(mode_t mode);

// A real serial device through termios (PCSIM_LINE<n>=device:<path>): the port's rate and
// framing applied, DCD/DSR/CTS/RI read from the device, DTR/RTS set on it. Null with the
// reason in `error` when the device cannot be opened or is no terminal.
std::unique_ptr<HostConnection> HostOpenDevice(const std::string& path, std::string* error);
