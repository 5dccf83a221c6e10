#include "runtime/record_file.h"

#include "runtime/file_mode.h"
#include "runtime/halt.h"

namespace {

void CheckIo(uint16_t error) {
  if (error != 0) RunError(static_cast<uint8_t>(error));
}

}  // namespace

void RecordFile::Assign(const ShortStringBase& path) {
  path_ = path;
}

uint16_t RecordFile::TryOpen(uint16_t recordSize) {
  if (open_) TryClose();
  PcHandle handle = 0;
  uint16_t error = PathOpen(path_, FileMode(), &handle);
  if (error != 0) return error;
  uint32_t size = 0;
  error = PcFileSeek(handle, 0, PcSeekOrigin::End, &size);
  uint32_t start = 0;
  if (error == 0) error = PcFileSeek(handle, 0, PcSeekOrigin::Start, &start);
  if (error != 0) {
    PcFileClose(handle);
    return error;
  }
  Opened(handle, recordSize, size);
  return 0;
}

uint16_t RecordFile::TryCreate(uint16_t recordSize) {
  if (open_) TryClose();
  PcHandle handle = 0;
  uint16_t error = PathCreate(path_, &handle);
  if (error != 0) return error;
  Opened(handle, recordSize, 0);
  return 0;
}

void RecordFile::Opened(PcHandle handle, uint16_t recordSize, uint32_t size) {
  handle_ = handle;
  recordSize_ = recordSize;
  position_ = 0;
  size_ = size;
  open_ = true;
}

uint16_t RecordFile::TryRead(void* record) {
  if (!open_) return IoError::NotOpen;
  uint16_t done = 0;
  uint16_t error = PcFileRead(handle_, record, recordSize_, &done);
  position_ += done;
  if (error != 0) return error;
  return done < recordSize_ ? IoError::ReadPastEnd : 0;
}

uint16_t RecordFile::TryWrite(const void* record) {
  if (!open_) return IoError::NotOpen;
  const uint32_t start = position_;
  uint16_t done = 0;
  uint16_t error = PcFileWrite(handle_, record, recordSize_, &done);
  if (error == 0 && done == recordSize_) {
    position_ += done;
    if (position_ > size_) size_ = position_;
    return 0;
  }
  if (done != 0) CutBack(start, done);
  return error != 0 ? error : IoError::DiskWrite;
}

// Takes back the bytes that a failed write added beyond the old end of the file, so that
// the file keeps whole records only, and puts the position back where the record started.
// Bytes that overwrote old contents cannot be taken back. A failure here changes nothing in
// what the write reports.
void RecordFile::CutBack(uint32_t start, uint16_t done) {
  const uint32_t cut = size_ > start ? size_ : start;
  uint32_t position = 0;
  if (start + done > cut &&
      PcFileSeek(handle_, static_cast<int32_t>(cut), PcSeekOrigin::Start, &position) == 0)
    PcFileTruncate(handle_);
  if (PcFileSeek(handle_, static_cast<int32_t>(start), PcSeekOrigin::Start, &position) == 0)
    position_ = position;
  else
    position_ = start + done;
}

uint16_t RecordFile::TrySeek(uint32_t recordNumber) {
  if (!open_) return IoError::NotOpen;
  uint32_t position = 0;
  uint16_t error = PcFileSeek(handle_, static_cast<int32_t>(recordNumber * recordSize_),
                              PcSeekOrigin::Start, &position);
  if (error != 0) return error;
  position_ = position;
  return 0;
}

uint16_t RecordFile::TryClose() {
  if (!open_) return IoError::NotOpen;
  open_ = false;
  return PcFileClose(handle_);
}

void RecordFile::Open(uint16_t recordSize) {
  CheckIo(TryOpen(recordSize));
}
void RecordFile::Create(uint16_t recordSize) {
  CheckIo(TryCreate(recordSize));
}
void RecordFile::Read(void* record) {
  CheckIo(TryRead(record));
}
void RecordFile::Write(const void* record) {
  CheckIo(TryWrite(record));
}
void RecordFile::Seek(uint32_t recordNumber) {
  CheckIo(TrySeek(recordNumber));
}
void RecordFile::Close() {
  CheckIo(TryClose());
}

uint16_t TryDeleteFile(const ShortStringBase& path) {
  return PathDelete(path);
}

bool FileExists(const ShortStringBase& path) {
  return PathFind(path) == 0;
}
