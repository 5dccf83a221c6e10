// The process services of the simulated PC (pc/dos_process.h): the command line the
// program was started with, and the host's environment.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

class HostProcess {
 public:
  // The command line of the host's process: argument 0 becomes the program's full path,
  // as DOS gives it to a program (absolute).
  void Start(int argc, char** argv);
  // The command line as given, argument 0 taken as the program's path as it stands.
  void SetArgs(int argc, const char* const* argv);

  uint16_t ArgCount() const;
  uint8_t ArgText(uint16_t index, char* out, uint8_t capacity) const;
  static uint8_t EnvText(const char* name, char* out, uint8_t capacity);

 private:
  std::vector<std::string> arguments_;
};
