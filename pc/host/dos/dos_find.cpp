// Directory search for a normal (regular) file, with the DOS wildcards "?" and "*".
#include "pc/host/dos/dos_find.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>

#include "pc/dos_files.h"
#include "pc/host/dos/host_path.h"

namespace {

bool MatchNoCase(const char* pattern, const char* name) {
  for (;;) {
    if (*pattern == '\0') return *name == '\0';
    if (*pattern == '*') {
      for (const char* rest = name;; ++rest) {
        if (MatchNoCase(pattern + 1, rest)) return true;
        if (*rest == '\0') return false;
      }
    }
    if (*name == '\0') return false;
    if (*pattern != '?' && DosLowerAscii(*pattern) != DosLowerAscii(*name)) return false;
    ++pattern;
    ++name;
  }
}

// DOS matches a name without an extension against "NAME.*" too ("*.*" matches all).
bool DosWildcardMatch(const std::string& pattern, const std::string& name) {
  if (MatchNoCase(pattern.c_str(), name.c_str())) return true;
  const size_t length = pattern.size();
  return length >= 2 && pattern.compare(length - 2, 2, ".*") == 0 &&
         name.find('.') == std::string::npos &&
         MatchNoCase(pattern.substr(0, length - 2).c_str(), name.c_str());
}

// A normal file is a regular one: a directory, device, FIFO or socket is not found.
bool IsNormalFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

uint16_t DosFind(const HostMachineConfig& config, const char* path) {
  if (*path == '\0') return PcDosError::FileNotFound;
  HostPath resolved;
  if (const uint16_t error = HostPathResolve(config, path, &resolved)) return error;
  if (resolved.name.empty()) return PcDosError::PathNotFound;
  if (HostPathNameIsFileName(resolved.name))
    return resolved.exists && IsNormalFile(resolved.Host()) ? 0 : PcDosError::NoMoreFiles;
  DIR* dir = opendir(resolved.directory.empty() ? "/" : resolved.directory.c_str());
  if (dir == nullptr) return PcDosError::PathNotFound;
  uint16_t result = PcDosError::NoMoreFiles;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (DosWildcardMatch(resolved.name, name) && IsNormalFile(resolved.directory + "/" + name)) {
      result = 0;
      break;
    }
  }
  closedir(dir);
  return result;
}
