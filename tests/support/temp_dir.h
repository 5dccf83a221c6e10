// A fresh directory under the system's temporary directory, removed with all its contents
// (read-only parts included) when the object goes.
#pragma once

#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const;
  // Writes `bytes` to `name` (relative to the directory; parent folders are made) and
  // returns the full path.
  std::string Write(const std::string& name, const std::string& bytes);
  // The file's bytes; "" when it cannot be read.
  std::string Read(const std::string& name) const;
  // True when `name` exists (a dangling symbolic link counts).
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};
