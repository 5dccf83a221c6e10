// A text file read line by line, split as LineReader splits it: a line ends at CR (an LF
// right after it belongs to the line end), Ctrl-Z ends the file, a longer line keeps its
// first 255 characters. Text files are opened read-only, whatever FileMode().
#pragma once

#include <stdint.h>

#include "pc/dos_files.h"
#include "runtime/dos_path.h"
#include "runtime/line_reader.h"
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
  static uint16_t ReadFromHandle(void* context, uint8_t* buffer, uint16_t count, uint16_t* done);
  // A read error of the last step ends the program with a run-time error.
  void CheckRead() const;

  FileName path_;
  PcHandle handle_ = 0;
  bool open_ = false;
  LineReader reader_;
};
