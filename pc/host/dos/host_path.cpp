// Resolving DOS paths to host paths.
#include "pc/host/dos/host_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/dos_files.h"

namespace {

bool IsSeparator(char ch) {
  return ch == '\\' || ch == '/';
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> Components(const char* text) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = text; *p != '\0'; ++p) {
    if (IsSeparator(*p)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(*p);
    }
  }
  parts.push_back(part);  // the last component, empty after a trailing separator
  return parts;
}

// The host directory a path starts from; false for an unmapped drive.
bool StartDirectory(const HostMachineConfig& config, const char** path, std::string* start) {
  const char* p = *path;
  const bool hasDrive =
      ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':';
  if (hasDrive) {
    const char letter = static_cast<char>(p[0] & ~0x20);
    const std::string& mapped = config.drives[letter - 'A'];
    if (mapped.empty()) return false;
    *start = mapped;
    *path = p + 2;
    return true;
  }
  *start = IsSeparator(p[0]) ? "" : ".";
  return true;
}

// Control characters cannot stand in a DOS name.
bool HasControlCharacter(const std::string& name) {
  for (char ch : name)
    if (static_cast<unsigned char>(ch) < 0x20) return true;
  return false;
}

bool HasWildcard(const std::string& name) {
  return name.find_first_of("?*") != std::string::npos;
}

constexpr size_t kDosNameLength = 8;
constexpr size_t kDosExtensionLength = 3;

std::string UpperAscii(const std::string& text) {
  std::string upper = text;
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - ('a' - 'A'));
  return upper;
}

}  // namespace

bool HostPathNameForm(const std::string& name, std::string* form) {
  if (name == "." || name == "..") {
    *form = name;
    return true;
  }
  // Characters that end a name in DOS's parsing, refused inside one.
  if (name.find_first_of("\"<>|=,;:[]") != std::string::npos) return false;
  const size_t dot = name.find('.');
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (extension.find('.') != std::string::npos) return false;
  *form = UpperAscii(name.substr(0, std::min(dot, kDosNameLength)));
  if (!extension.empty()) *form += "." + UpperAscii(extension.substr(0, kDosExtensionLength));
  return true;
}

bool HostPathNameIsFileName(const std::string& name) {
  return !name.empty() && !HasWildcard(name);
}

bool HostPathEqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (DosLowerAscii(a[i]) != DosLowerAscii(b[i])) return false;
  return true;
}

bool HostPathFindEntry(const std::string& directory, const std::string& name, std::string* found) {
  if (name == "." || name == ".." || Exists(directory + "/" + name)) {
    *found = name;
    return true;
  }
  DIR* dir = opendir(directory.empty() ? "/" : directory.c_str());
  if (dir == nullptr) return false;
  bool any = false;
  // Of several spellings the smallest wins, so that the choice does not depend on the
  // order of the directory.
  while (const dirent* entry = readdir(dir)) {
    const std::string candidate = entry->d_name;
    if (HostPathEqualNoCase(candidate, name) && (!any || candidate < *found)) {
      *found = candidate;
      any = true;
    }
  }
  closedir(dir);
  return any;
}

namespace {

// The entry a component names: the host's own spelling when the component as written
// names an entry (a host name longer than 8.3 is reached only so, by a Linux path), else
// the entry of the name DOS makes of it, or that name when there is none (`exists` false).
// False for a name DOS refuses.
bool FindComponent(const std::string& directory, const std::string& part, std::string* name,
                   bool* exists) {
  if (HostPathFindEntry(directory, part, name)) {
    if (exists != nullptr) *exists = true;
    return true;
  }
  std::string form;
  if (!HostPathNameForm(part, &form)) return false;
  const bool found = HostPathFindEntry(directory, form, name);
  if (!found) *name = form;
  if (exists != nullptr) *exists = found;
  return exists != nullptr || found;
}

}  // namespace

uint16_t HostPathResolve(const HostMachineConfig& config, const char* dosPath, HostPath* out) {
  std::string directory;
  if (!StartDirectory(config, &dosPath, &directory)) return PcDosError::PathNotFound;
  const std::vector<std::string> parts = Components(dosPath);
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (HasControlCharacter(parts[i]) || (!last && HasWildcard(parts[i])))
      return PcDosError::PathNotFound;
  }
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string found;
    if (!FindComponent(directory, parts[i], &found, nullptr)) return PcDosError::PathNotFound;
    directory += "/" + found;
    if (!IsDirectory(directory)) return PcDosError::PathNotFound;
  }
  if (directory.empty()) directory = "/";
  if (!IsDirectory(directory)) return PcDosError::PathNotFound;
  out->directory = directory == "/" ? "" : directory;
  out->exists = false;
  out->name.clear();
  if (parts.back().empty()) return 0;
  if (!FindComponent(out->directory, parts.back(), &out->name, &out->exists))
    return PcDosError::PathNotFound;
  return 0;
}
