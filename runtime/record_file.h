// A file of fixed-size records. The Try... operations return the DOS or I/O error number
// (0 on success) and leave nothing pending; the others end the program with a run-time
// error of that number when they fail.
#pragma once

#include <stdint.h>

#include "pc/dos_files.h"
#include "runtime/dos_path.h"
#include "runtime/short_string.h"

namespace IoError {
constexpr uint8_t ReadPastEnd = 100;  // a record read came up short
constexpr uint8_t DiskWrite = 101;    // a record write came up short (full disk)
constexpr uint8_t NotOpen = 103;
}  // namespace IoError

class RecordFile {
 public:
  // Names the file; nothing is opened.
  void Assign(const ShortStringBase& path);

  // Opens the existing file with FileMode().
  uint16_t TryOpen(uint16_t recordSize);
  // Creates the file anew (emptying one of that name), open for reading and writing.
  uint16_t TryCreate(uint16_t recordSize);
  // Reads the next record whole; a short read gives 100 (the bytes read stay in `record`).
  uint16_t TryRead(void* record);
  // Appends or overwrites the next record whole. A write that stops part-way gives 101 and
  // leaves the file as it was before the write: no partial record stays behind.
  uint16_t TryWrite(const void* record);
  uint16_t TrySeek(uint32_t recordNumber);
  uint16_t TryClose();

  void Open(uint16_t recordSize);
  void Create(uint16_t recordSize);
  void Read(void* record);
  void Write(const void* record);
  void Seek(uint32_t recordNumber);
  void Close();

  bool IsOpen() const { return open_; }

 private:
  void Opened(PcHandle handle, uint16_t recordSize, uint32_t size);
  void CutBack(uint32_t start, uint16_t done);

  FileName path_;
  PcHandle handle_ = 0;
  uint16_t recordSize_ = 0;
  bool open_ = false;
  // Byte position and file size as this object has moved them, so that a failed write can
  // be taken back to the old end of the file.
  uint32_t position_ = 0;
  uint32_t size_ = 0;
};

// Deletes a file; returns the DOS error number.
uint16_t TryDeleteFile(const ShortStringBase& path);

// Directory search for the path.
bool FileExists(const ShortStringBase& path);
