#include "runtime/line_reader.h"

namespace {
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kEndOfFileMark = 26;  // Ctrl-Z
}  // namespace

void LineReader::Start(LineSource source, void* context) {
  source_ = source;
  context_ = context;
  endSeen_ = false;
  endMarkSeen_ = false;
  cut_ = false;
  error_ = 0;
  position_ = 0;
  filled_ = 0;
}

// Reads the next buffer full; a read of nothing, or a failed read, is the end.
void LineReader::Fill() {
  uint16_t done = 0;
  error_ = source_(context_, buffer_, kBufferSize, &done);
  position_ = 0;
  filled_ = error_ == 0 && done <= kBufferSize ? done : 0;
  if (filled_ == 0) endSeen_ = true;
}

// The byte at the read position, refilling the buffer when it is used up; false at the end
// of the input or at a Ctrl-Z (which stays unread, so the end stays the end).
bool LineReader::PeekByte(uint8_t* byte) {
  if (endSeen_) return false;
  if (position_ == filled_) {
    Fill();
    if (endSeen_) return false;
  }
  uint8_t value = buffer_[position_];
  if (value == kEndOfFileMark) {
    endSeen_ = true;
    endMarkSeen_ = true;
    return false;
  }
  *byte = value;
  return true;
}

bool LineReader::AtEnd() {
  uint8_t byte = 0;
  return !PeekByte(&byte);
}

void LineReader::ReadLine(ShortStringBase& line) {
  line.Clear();
  char* out = line.Data();
  const uint8_t capacity = line.Capacity();
  uint8_t length = 0;
  uint8_t byte = 0;
  cut_ = false;
  while (PeekByte(&byte)) {
    // Scan the rest of the buffer for the line end, keeping what fits.
    const uint8_t* scan = buffer_ + position_;
    const uint8_t* const end = buffer_ + filled_;
    while (scan != end && *scan != kCarriageReturn && *scan != kEndOfFileMark) {
      if (length != capacity)
        out[length++] = static_cast<char>(*scan);
      else
        cut_ = true;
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
