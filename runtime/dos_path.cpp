#include "runtime/dos_path.h"

namespace {

// The path with its terminating NUL, and whether DOS can take it.
struct DosPath {
  explicit DosPath(const ShortStringBase& path) : fits(path.Length() <= kPathLimit) {
    path.CopyTo(chars, sizeof chars);
  }
  bool fits;
  char chars[kPathLimit + 1];
};

}  // namespace

uint16_t PathOpen(const ShortStringBase& path, uint8_t mode, PcHandle* handle) {
  const DosPath dosPath(path);
  return dosPath.fits ? PcFileOpen(dosPath.chars, mode, handle) : PcDosError::PathNotFound;
}

uint16_t PathCreate(const ShortStringBase& path, PcHandle* handle) {
  const DosPath dosPath(path);
  return dosPath.fits ? PcFileCreate(dosPath.chars, handle) : PcDosError::PathNotFound;
}

uint16_t PathDelete(const ShortStringBase& path) {
  const DosPath dosPath(path);
  return dosPath.fits ? PcFileDelete(dosPath.chars) : PcDosError::PathNotFound;
}

uint16_t PathFind(const ShortStringBase& path) {
  const DosPath dosPath(path);
  return dosPath.fits ? PcFileFind(dosPath.chars) : PcDosError::PathNotFound;
}
