// Bytes split into the lines of a DOS text file. A line ends at CR; an LF right after the
// CR belongs to the line end, a lone LF does not end a line. Ctrl-Z ends the file as its
// end does; a last line without CR is still read. Of a longer line the first characters up
// to the target's capacity are kept and the rest up to the line end is skipped. The bytes
// come from a source function, so that the same splitting serves a DOS file and any other
// byte stream.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

// Puts up to `count` bytes into `buffer` and their number into `*done` (0 at the end);
// returns 0, or the error number of a failed read.
using LineSource = uint16_t (*)(void* context, uint8_t* buffer, uint16_t count, uint16_t* done);

class LineReader {
 public:
  // Reading starts anew from `source`, called with `context`.
  void Start(LineSource source, void* context);

  // True when no further line can be read: the end of the input, a Ctrl-Z, or a read
  // error (ReadError() then tells which).
  bool AtEnd();
  // Reads the next line into `line` (cut to its capacity). A read error ends the line.
  void ReadLine(ShortStringBase& line);

  // The last line read had more characters than its target could keep.
  bool LineCut() const { return cut_; }
  // Reading stopped at a Ctrl-Z, not at the end of the input.
  bool EndMarkSeen() const { return endMarkSeen_; }
  // The error number of the read that failed, 0 while none has.
  uint16_t ReadError() const { return error_; }
  // Bytes taken from the source and not yet read (a Ctrl-Z that ended the input is the
  // first of them).
  uint16_t Unread() const { return static_cast<uint16_t>(filled_ - position_); }

 private:
  void Fill();
  bool PeekByte(uint8_t* byte);

  static constexpr uint16_t kBufferSize = 1024;
  // Behind the bytes read stands a CR, so that the scan for a line's end stops at the
  // buffer's end by itself, and room for the rest of the eight bytes it reads a step.
  static constexpr uint16_t kScanSlack = 8;
  LineSource source_ = nullptr;
  void* context_ = nullptr;
  bool endSeen_ = true;
  bool endMarkSeen_ = false;
  bool cut_ = false;
  uint16_t error_ = 0;
  uint16_t position_ = 0;
  uint16_t filled_ = 0;
  uint8_t buffer_[kBufferSize + kScanSlack] = {};
};
