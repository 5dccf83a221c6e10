#include "door/host_files.h"

bool OpenRecordFileWithin(RecordFile& file, const ShortStringBase& path, uint16_t recordSize,
                          uint8_t attempts) {
  file.Assign(path);
  for (uint8_t attempt = 0; attempt < attempts; ++attempt) {
    if (file.TryOpen(recordSize) == 0) return true;
  }
  return false;
}

bool OpenRecordFile(RecordFile& file, const ShortStringBase& path, uint16_t recordSize) {
  return OpenRecordFileWithin(file, path, recordSize, kHostFileOpenAttempts);
}
