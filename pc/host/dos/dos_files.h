// The DOS file handles of the simulated PC's process on host files (the services of
// pc/dos_files.h): paths resolved on the drives of the configuration, writes to handles 1
// and 2 on the console. The open files are closed with it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

#include "pc/dos_files.h"
#include "pc/host/console/console.h"
#include "pc/host/machine/machine_config.h"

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

class HostDosFiles {
 public:
  HostDosFiles(const HostMachineConfig& config, HostConsole& console)
      : config_(config), console_(console) {}
  HostDosFiles(const HostDosFiles&) = delete;
  HostDosFiles& operator=(const HostDosFiles&) = delete;
  ~HostDosFiles();

  uint16_t Open(const char* path, uint8_t mode, PcHandle* handle);
  uint16_t Create(const char* path, PcHandle* handle);
  uint16_t Read(PcHandle handle, void* buffer, uint16_t count, uint16_t* done);
  uint16_t Write(PcHandle handle, const void* buffer, uint16_t count, uint16_t* done);
  uint16_t Seek(PcHandle handle, int32_t offset, uint8_t origin, uint32_t* position);
  uint16_t Truncate(PcHandle handle);
  uint16_t Close(PcHandle handle);
  uint16_t Delete(const char* path);
  uint16_t Find(const char* path) const;

 private:
  int FreeHandle() const;
  HostOpenFile* FileOf(PcHandle handle);
  uint16_t Install(int fd, bool canRead, bool canWrite, PcHandle* handle);
  uint16_t WriteToConsole(const void* buffer, uint16_t count, uint16_t* done);
  // The file changed through `changed`: no handle may read it from what it read ahead
  // before.
  void ForgetReadAhead(const HostOpenFile& changed);
  uint16_t ReadRegular(HostOpenFile* file, uint8_t* bytes, uint16_t count, uint16_t* done);

  const HostMachineConfig& config_;
  HostConsole& console_;
  HostOpenFile files_[kHostHandleCount] = {};
  // The handles that have read ahead since the machine started (a hint: a bit stays when
  // its handle's bytes are dropped), so that a write looks at those alone.
  uint32_t handlesAhead_ = 0;
  static_assert(kHostHandleCount <= 32, "a bit for each handle");
};
