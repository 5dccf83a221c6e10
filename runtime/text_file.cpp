#include "runtime/text_file.h"

#include "runtime/halt.h"

namespace {
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kEndOfFileMark = 26;  // Ctrl-Z
constexpr uint8_t kTextOpenMode = PcOpenMode::ReadOnly | PcOpenMode::Compatibility;
}  // namespace

void TextFile::Assign(const ShortStringBase& path) {
  path_ = path;
}

uint16_t TextFile::TryOpenRead() {
  if (open_) TryClose();
  uint16_t error = PathOpen(path_, kTextOpenMode, &handle_);
  if (error != 0) return error;
  open_ = true;
  endSeen_ = false;
  position_ = 0;
  filled_ = 0;
  return 0;
}

// Reads the next buffer full; a read of nothing is the end of the file.
uint16_t TextFile::Fill() {
  uint16_t done = 0;
  uint16_t error = PcFileRead(handle_, buffer_, kBufferSize, &done);
  position_ = 0;
  filled_ = error == 0 ? done : 0;
  if (filled_ == 0) endSeen_ = true;
  return error;
}

// The byte at the read position, refilling the buffer when it is used up; false at the end
// of the file or at a Ctrl-Z (which stays unread, so the end stays the end).
bool TextFile::PeekByte(uint8_t* byte) {
  if (endSeen_) return false;
  if (position_ == filled_) {
    uint16_t error = Fill();
    if (error != 0) RunError(static_cast<uint8_t>(error));
    if (endSeen_) return false;
  }
  uint8_t value = buffer_[position_];
  if (value == kEndOfFileMark) {
    endSeen_ = true;
    return false;
  }
  *byte = value;
  return true;
}

bool TextFile::AtEnd() {
  if (!open_) RunError(IoError::NotOpen);
  uint8_t byte = 0;
  return !PeekByte(&byte);
}

void TextFile::ReadLine(ShortStringBase& line) {
  if (!open_) RunError(IoError::NotOpen);
  line.Clear();
  char* out = line.Data();
  const uint8_t capacity = line.Capacity();
  uint8_t length = 0;
  uint8_t byte = 0;
  while (PeekByte(&byte)) {
    // Scan the rest of the buffer for the line end, keeping what fits.
    const uint8_t* scan = buffer_ + position_;
    const uint8_t* const end = buffer_ + filled_;
    while (scan != end && *scan != kCarriageReturn && *scan != kEndOfFileMark) {
      if (length != capacity) out[length++] = static_cast<char>(*scan);
      ++scan;
    }
    position_ = static_cast<uint16_t>(scan - buffer_);
    if (scan == end || *scan == kEndOfFileMark) continue;
    ++position_;  // the CR
    if (PeekByte(&byte) && byte == kLineFeed) ++position_;
    break;
  }
  line.SetLength(length);
}

uint16_t TextFile::TryClose() {
  if (!open_) return IoError::NotOpen;
  open_ = false;
  return PcFileClose(handle_);
}

void TextFile::Close() {
  uint16_t error = TryClose();
  if (error != 0) RunError(static_cast<uint8_t>(error));
}
