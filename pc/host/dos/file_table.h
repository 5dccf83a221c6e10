// The DOS file handles of the simulated PC's process, part of the machine.
#pragma once

#include "pc/dos_files.h"

// A process has 20 handles, as DOS gives it; 0-4 are the standard devices.
constexpr PcHandle kHostHandleCount = 20;
constexpr PcHandle kHostFirstFileHandle = 5;

struct HostOpenFile {
  bool used;
  int fd;
  bool canRead;
  bool canWrite;
  bool regular;  // a character device (created, as DOS creates a device) is not
};
