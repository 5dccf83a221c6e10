// The DOS file handles of the simulated PC's process, part of the machine.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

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
  // A regular file's position is kept here, not in the descriptor: reads and writes go to
  // it with pread and pwrite, so that no call costs a seek.
  uint64_t position;
  dev_t device;  // the host file, so that a write through one handle reaches the others
  ino_t inode;
  // Bytes of the host file from `aheadStart` read ahead of the program's reads.
  std::vector<uint8_t> ahead;
  uint64_t aheadStart;
  size_t aheadFilled;
};
