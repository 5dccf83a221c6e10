// A file of event lines, `<nanoseconds> <event>` (the trace, a line's capture), kept in a
// buffer and written in large pieces: when the buffer is full, when the file is closed (at
// every exit of the program, a fatal one and a fault's run-time error too), and, by a last
// step, when a signal from outside ends the run. Only whole lines are ever written.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

class HostEventLog {
 public:
  HostEventLog() = default;
  ~HostEventLog() { Close(); }
  HostEventLog(const HostEventLog&) = delete;
  HostEventLog& operator=(const HostEventLog&) = delete;

  // Takes over the open descriptor `fd`. A log with a `failureName` says once on standard
  // error when its file cannot be written further: "<name>: cannot be written (<why>); it
  // ends before <nanoseconds> ns"; without one it goes quiet.
  void Attach(int fd, const std::string& failureName);
  int FileDescriptor() const { return fd_; }

  // Appends "<nanos> " and `length` bytes of `text`, and the line's end.
  void Append(uint64_t nanos, const char* text, size_t length);
  // Writes what the buffer holds.
  void Flush();
  // Writes what the buffer holds and closes the file.
  void Close();

  // Writes the buffers of every open log without a word of its own: for a signal handler.
  static void WriteAllAtSignal();

 private:
  // The buffer's bytes from `from` on; false when the file took no more.
  bool WriteOut(size_t from, int* error);

  int fd_ = -1;
  std::string failureName_;
  bool failed_ = false;
  std::unique_ptr<char[]> buffer_;
  // Bytes of whole lines in the buffer; a signal handler writes these.
  volatile size_t used_ = 0;
};
