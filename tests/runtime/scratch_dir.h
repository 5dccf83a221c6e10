// Helpers for the run-time tests: a fresh current directory per test, whole-file reads and
// writes, and capturing what a death-test child writes.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pc/host/host_machine.h"

// Makes a fresh directory under $TMPDIR (or /tmp) the current one; removes it afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vx_runtime_XXXXXX";
    char* made = mkdtemp(&pattern[0]);
    if (made != nullptr) path_ = made;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) previous_ = cwd;
    if (!path_.empty() && chdir(path_.c_str()) != 0) path_.clear();
  }
  ~ScratchDir() {
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) return;
    if (!path_.empty()) nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  bool Ok() const { return !path_.empty(); }

 private:
  static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
  }
  std::string path_;
  std::string previous_;
};

inline void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// In a death-test child: makes the process a program of the simulated PC whose console
// writes plain lines to the file `name` (stdout and stderr both go there), so that the
// parent can read what the run time printed on its way out.
inline void StartProgramWithOutputTo(const char* name) {
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  dup2(fd, 1);
  dup2(fd, 2);
  close(fd);
  static char programName[] = "RUNTIME.EXE";
  static char* argv[] = {programName, nullptr};
  HostMachineStart(1, argv);
}
