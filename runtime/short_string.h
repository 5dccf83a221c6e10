// Length-prefixed text of at most 255 code page 437 characters. A value longer than the
// capacity keeps its first characters; assignment and append report whether all fitted.
#pragma once

#include <stddef.h>
#include <stdint.h>

class ShortStringBase {
 public:
  ShortStringBase(const ShortStringBase&) = delete;
  // Copies the text, cut to this capacity. (The implicit one would copy the storage
  // pointer and capacity, leaving this object pointing into the other's characters.)
  ShortStringBase& operator=(const ShortStringBase& other) {
    Assign(other);
    return *this;
  }

  uint8_t Length() const { return length_; }
  uint8_t Capacity() const { return capacity_; }
  bool Empty() const { return length_ == 0; }
  const char* Data() const { return chars_; }
  char* Data() { return chars_; }
  // Characters are counted from 0.
  char At(uint8_t index) const { return chars_[index]; }
  void Set(uint8_t index, char ch) { chars_[index] = ch; }

  void Clear() { length_ = 0; }
  // Cuts the text to `length` characters; a longer length changes nothing.
  void Truncate(uint8_t length) {
    if (length < length_) length_ = length;
  }
  // Sets the length directly (at most the capacity); the characters are the caller's.
  void SetLength(uint8_t length) { length_ = length <= capacity_ ? length : capacity_; }

  bool Assign(const char* chars, size_t count) {
    length_ = 0;
    return Append(chars, count);
  }
  bool Assign(const char* text) { return Assign(text, CStringLength(text)); }
  bool Assign(const ShortStringBase& other) { return Assign(other.chars_, other.length_); }

  bool Append(const char* chars, size_t count) {
    const size_t room = static_cast<size_t>(capacity_ - length_);
    const size_t taken = count < room ? count : room;
    CopyChars(chars_ + length_, chars, taken);
    length_ = static_cast<uint8_t>(length_ + taken);
    return taken == count;
  }
  bool Append(const char* text) { return Append(text, CStringLength(text)); }
  bool Append(const ShortStringBase& other) { return Append(other.chars_, other.length_); }
  bool Append(char ch) { return Append(&ch, 1); }

  // Removes `count` characters from position `index` (0-based); ranges past the end are cut.
  void Delete(uint8_t index, uint8_t count) {
    if (index >= length_) return;
    const size_t available = static_cast<size_t>(length_ - index);
    const size_t removed = count < available ? count : available;
    const size_t end = length_;
    for (size_t i = index; i + removed < end; ++i) chars_[i] = chars_[i + removed];
    length_ = static_cast<uint8_t>(end - removed);
  }

  // Position (0-based) of the first occurrence of `needle`, or -1.
  int Find(const char* needle, size_t needleLength) const {
    if (needleLength == 0 || needleLength > length_) return needleLength == 0 ? 0 : -1;
    for (size_t i = 0; i + needleLength <= length_; ++i) {
      size_t j = 0;
      while (j < needleLength && chars_[i + j] == needle[j]) ++j;
      if (j == needleLength) return static_cast<int>(i);
    }
    return -1;
  }
  int Find(const char* needle) const { return Find(needle, CStringLength(needle)); }
  int Find(char ch) const { return Find(&ch, 1); }
  bool Contains(char ch) const { return Find(ch) >= 0; }

  bool Equals(const char* chars, size_t count) const {
    if (count != length_) return false;
    for (size_t i = 0; i < count; ++i)
      if (chars_[i] != chars[i]) return false;
    return true;
  }
  bool Equals(const char* text) const { return Equals(text, CStringLength(text)); }
  bool Equals(const ShortStringBase& other) const { return Equals(other.chars_, other.length_); }

  // Writes the text with a terminating NUL into `out` of `size` bytes (cut to fit).
  void CopyTo(char* out, size_t size) const {
    if (size == 0) return;
    size_t n = length_ < size - 1 ? length_ : size - 1;
    for (size_t i = 0; i < n; ++i) out[i] = chars_[i];
    out[n] = '\0';
  }

  // Copies `count` characters to `out` (ranges that do not overlap), in a loop on its own
  // pointers: as a character store may change any object, a loop on the members would read
  // them again after every store.
  // Copying so buys about a tenth of the converter benchmark's margin.
  static void CopyChars(char* out, const char* chars, size_t count) {
    for (size_t i = 0; i < count; ++i) out[i] = chars[i];
  }

  static size_t CStringLength(const char* text) {
    size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
  }

 protected:
  ShortStringBase(uint8_t capacity, char* chars) : capacity_(capacity), length_(0), chars_(chars) {}
  ~ShortStringBase() = default;

 private:
  uint8_t capacity_;
  uint8_t length_;
  char* chars_;
};

template <uint8_t N>
class ShortString : public ShortStringBase {
 public:
  ShortString() : ShortStringBase(N, storage_) {}
  ShortString(const char* text) : ShortStringBase(N, storage_) { Assign(text); }
  ShortString(const char* chars, size_t count) : ShortStringBase(N, storage_) {
    Assign(chars, count);
  }
  ShortString(const ShortString& other) : ShortStringBase(N, storage_) { Assign(other); }
  ShortString(const ShortStringBase& other) : ShortStringBase(N, storage_) { Assign(other); }
  ShortString& operator=(const ShortString& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  ShortString& operator=(const ShortStringBase& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  ShortString& operator=(const char* text) {
    Assign(text);
    return *this;
  }

 private:
  char storage_[N];
};

using String255 = ShortString<255>;
