// Paths as the DOS calls take them: NUL-terminated, at most 79 characters. A longer path
// names no file: every call on it fails as on a path that does not exist, instead of
// reaching the shorter name of its first 79 characters, which may be another file.
#pragma once

#include <stdint.h>

#include "pc/dos_files.h"
#include "runtime/short_string.h"

constexpr uint8_t kPathLimit = 79;

// A file's name as a file object keeps it: one character more than a path may have, so
// that a longer name stays too long.
using FileName = ShortString<kPathLimit + 1>;

// The DOS file calls by path; each returns the DOS error number, 3 for a path too long.
uint16_t PathOpen(const ShortStringBase& path, uint8_t mode, PcHandle* handle);
uint16_t PathCreate(const ShortStringBase& path, PcHandle* handle);
uint16_t PathDelete(const ShortStringBase& path);
uint16_t PathFind(const ShortStringBase& path);
