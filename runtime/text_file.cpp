#include "runtime/text_file.h"

#include "runtime/halt.h"

namespace {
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
  reader_.Start(ReadFromHandle, this);
  return 0;
}

uint16_t TextFile::ReadFromHandle(void* context, uint8_t* buffer, uint16_t count, uint16_t* done) {
  return PcFileRead(static_cast<TextFile*>(context)->handle_, buffer, count, done);
}

void TextFile::CheckRead() const {
  const uint16_t error = reader_.ReadError();
  if (error != 0) RunError(static_cast<uint8_t>(error));
}

bool TextFile::AtEnd() {
  if (!open_) RunError(IoError::NotOpen);
  const bool end = reader_.AtEnd();
  CheckRead();
  return end;
}

void TextFile::ReadLine(ShortStringBase& line) {
  if (!open_) RunError(IoError::NotOpen);
  reader_.ReadLine(line);
  CheckRead();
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
