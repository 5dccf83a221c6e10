#include "runtime/line_reader.h"

#include "runtime/bytes.h"
#include "runtime/word_scan.h"

namespace {
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kEndOfFileMark = 26;  // Ctrl-Z

constexpr uint8_t kFirstTextByte = kEndOfFileMark + 1;  // CR and Ctrl-Z lie below

// The first CR or Ctrl-Z from `scan` on, eight bytes a step past text; the CR behind the
// buffer's bytes ends the search at the latest.
const uint8_t* FindLineStop(const uint8_t* scan) {
  for (;;) {
    while (!HasByteBelow(GetU64(scan, 0), kFirstTextByte)) scan += 8;
    while (*scan >= kFirstTextByte) ++scan;
    if (*scan == kCarriageReturn || *scan == kEndOfFileMark) return scan;
    ++scan;  // another control character, part of the line
  }
}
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
  buffer_[filled_] = kCarriageReturn;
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
  char* const out = line.Data();
  const uint8_t capacity = line.Capacity();
  uint8_t length = 0;
  uint8_t byte = 0;
  cut_ = false;
  while (PeekByte(&byte)) {
    // The rest of the buffer up to the line end (at the latest the CR behind the bytes
    // read), then what of it fits.
    const uint8_t* const start = buffer_ + position_;
    const uint8_t* const scan = FindLineStop(start);
    const uint16_t run = static_cast<uint16_t>(scan - start);
    const uint8_t room = static_cast<uint8_t>(capacity - length);
    const uint8_t kept = run < room ? static_cast<uint8_t>(run) : room;
    if (kept != run) cut_ = true;
    CopyBytes(reinterpret_cast<uint8_t*>(out + length), start, kept);
    length = static_cast<uint8_t>(length + kept);
    position_ = static_cast<uint16_t>(position_ + run);
    if (position_ == filled_ || *scan == kEndOfFileMark) continue;
    ++position_;  // the CR
    if (PeekByte(&byte) && byte == kLineFeed) ++position_;
    break;
  }
  line.SetLength(length);
}
