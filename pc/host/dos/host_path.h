// DOS paths on the host's file system. A backslash or a slash separates directories; "X:"
// at the front names the directory that the configuration's PCSIM_DRIVE_X maps the drive
// to ("X:NAME" and "X:\NAME" both start there); a path without a drive starts at the
// host's root when it begins with a separator, at the working directory otherwise.
// Existing files and directories are found whatever the letter case of each component, as
// on DOS; a name that does not exist is made as DOS makes it (HostPathNameForm).
#pragma once

#include <stdint.h>

#include <string>

#include "pc/host/machine/machine_config.h"

struct HostPath {
  std::string directory;  // host path of the directory that holds the last component
  std::string name;       // the last component as found on disk, or as written
  bool exists = false;    // the last component was found
  std::string Host() const { return directory + "/" + name; }
};

// 0, or 3 when a directory on the way (or the drive) is not there, or when a name on the
// way is one that DOS cannot hold: a control character anywhere, a wildcard ("?", "*")
// before the last component (the last may hold wildcards for a directory search).
uint16_t HostPathResolve(const HostMachineConfig& config, const char* dosPath, HostPath* out);

// The name DOS makes of one component: upper case, the name cut to 8 characters and the
// extension (after the first dot) to 3, "." and ".." as they are; false for a name that
// DOS refuses (path not found): a second dot, or one of " < > | = , ; : [ ].
bool HostPathNameForm(const std::string& name, std::string* form);

// Whether the last component can name one file: not empty, no wildcard.
bool HostPathNameIsFileName(const std::string& name);

// Finds `name` in `directory` case-insensitively (the exact spelling first); false when
// no entry matches.
bool HostPathFindEntry(const std::string& directory, const std::string& name, std::string* found);

// A..Z to a..z, as DOS compares names; other bytes stay as they are.
inline char DosLowerAscii(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + ('a' - 'A')) : ch;
}

bool HostPathEqualNoCase(const std::string& a, const std::string& b);
