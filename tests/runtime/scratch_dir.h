// Helpers for the run-time tests: a fresh current directory per test, whole-file reads and
// writes, and capturing what a death-test child writes.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pc/host/program_machine.h"
#include "tests/support/temp_dir.h"

// Makes a fresh temporary directory the current one for the object's life; the previous
// one is current again, and the directory removed, when it goes.
class ScratchDir {
 public:
  ScratchDir() {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) previous_ = cwd;
    entered_ = chdir(dir_.path().c_str()) == 0;
  }
  ~ScratchDir() {
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) entered_ = false;
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  bool Ok() const { return entered_; }

 private:
  TempDir dir_;
  std::string previous_;
  bool entered_ = false;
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
