// A text file read line by line. A line ends at CR; an LF right after the CR belongs to
// the line end, a lone LF does not end a line. Ctrl-Z ends the file as its end does; a last
// line without CR is still read. Of a longer line the first 255 characters are kept and the
// rest up to the line end is skipped. Text files are opened read-only, whatever FileMode().
#pragma once

#include <stdint.h>

#include "pc/dos_files.h"
#include "runtime/dos_path.h"
#include "runtime/record_file.h"
#include "runtime/short_string.h"

class TextFile {
 public:
  void Assign(const ShortStringBase& path);

  uint16_t TryOpenRead();
  // True when no further line can be read (end of file or Ctrl-Z). A read error while
  // testing ends the program with a run-time error.
  bool AtEnd();
  // Reads the next line into `line` (cut to its capacity). Read errors end the program
  // with a run-time error.
  void ReadLine(ShortStringBase& line);
  uint16_t TryClose();
  void Close();

  bool IsOpen() const { return open_; }

 private:
  uint16_t Fill();
  bool PeekByte(uint8_t* byte);

  static constexpr uint16_t kBufferSize = 1024;
  FileName path_;
  PcHandle handle_ = 0;
  bool open_ = false;
  bool endSeen_ = false;
  uint16_t position_ = 0;
  uint16_t filled_ = 0;
  uint8_t buffer_[kBufferSize];
};
