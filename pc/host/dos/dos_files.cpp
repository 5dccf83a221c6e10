// DOS file handles on host files: open, create, read, write, seek, truncate, close,
// delete. Only regular files are files: a FIFO, socket or directory is never opened or
// deleted, so that neither a run nor its clean-up can hang on one or remove one.
#include "pc/host/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pc/host/dos/dos_errors.h"
#include "pc/host/dos/dos_find.h"
#include "pc/host/dos/dos_sharing.h"
#include "pc/host/dos/host_path.h"

namespace {

// Handles 0-4 are the standard devices; a process has 20 handles, as DOS gives it.
constexpr PcHandle kStandardOutput = 1;
constexpr PcHandle kStandardError = 2;
constexpr PcHandle kFirstFileHandle = kHostFirstFileHandle;
constexpr PcHandle kHandleCount = kHostHandleCount;

// DOS keeps a file's size and positions in 32 bits: a file ends at 4 GiB - 1 at most.
constexpr uint64_t kLargestFileSize = 0xFFFFFFFFu;

// A read of a regular file is served from this much read ahead on its handle. What another
// process writes is seen as DOS sees it through its own buffers: bytes the read-ahead holds
// stay as read until this process writes or cuts the file (through any handle), the handle
// seeks, or the reader passes them; past them the host file is read afresh, so that what
// is appended meanwhile is read when the reader gets there.
constexpr size_t kReadAheadSize = 16 * 1024;

using OpenFile = HostOpenFile;

// The read-only attribute of DOS: no write permission for anyone. Checked by mode, so
// that it holds for the super-user as well.
bool HasNoWriteBits(const struct stat& info) {
  return (info.st_mode & 0222) == 0;
}

bool DirectoryIsReadOnly(const std::string& directory) {
  struct stat info;
  return stat(directory.empty() ? "/" : directory.c_str(), &info) == 0 && HasNoWriteBits(info);
}

bool IsStandardHandle(PcHandle handle) {
  return handle < kFirstFileHandle;
}

// Up to `count` bytes of the host file at `offset`, fewer only at its end; -1 with errno
// when the first read fails.
ssize_t ReadAt(int fd, uint8_t* bytes, size_t count, uint64_t offset) {
  size_t got = 0;
  while (got < count) {
    const ssize_t part = pread(fd, bytes + got, count - got, static_cast<off_t>(offset + got));
    if (part < 0 && errno == EINTR) continue;
    if (part < 0) return got > 0 ? static_cast<ssize_t>(got) : -1;
    if (part == 0) break;
    got += static_cast<size_t>(part);
  }
  return static_cast<ssize_t>(got);
}

// Opens for the DOS access; a write-only open reads too where it may, so that it can
// hold the shared locks of the sharing protocol. The open does not wait (a FIFO without
// a writer would block it for ever); the opened file's type is checked on its descriptor,
// so that a file swapped in after a look at its name cannot slip through. `devices` lets
// a character device through. Returns the descriptor, or -1 with `*error` set.
int OpenHost(const std::string& path, uint8_t access, int extraFlags, bool devices,
             uint16_t* error) {
  const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | extraFlags;
  int fd;
  if (access == PcOpenMode::ReadOnly) {
    fd = open(path.c_str(), flags | O_RDONLY, 0666);
  } else {
    fd = open(path.c_str(), flags | O_RDWR, 0666);
    if (fd < 0 && access == PcOpenMode::WriteOnly && errno == EACCES)
      fd = open(path.c_str(), flags | O_WRONLY, 0666);
  }
  if (fd < 0) {
    *error = DosErrorFromErrno(errno);
    return -1;
  }
  struct stat info;
  const bool usable =
      fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || (devices && S_ISCHR(info.st_mode)));
  if (!usable || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    *error = PcDosError::AccessDenied;
    return -1;
  }
  return fd;
}

// Writes `count` bytes, a regular file's at its handle's position, a device's as it takes
// them.
uint16_t WriteBytes(OpenFile* file, const uint8_t* bytes, uint16_t count, uint16_t* done) {
  while (*done < count) {
    const ssize_t put = file->regular ? pwrite(file->fd, bytes + *done, count - *done,
                                               static_cast<off_t>(file->position + *done))
                                      : write(file->fd, bytes + *done, count - *done);
    if (put < 0 && errno == EINTR) continue;
    // A full disk or the file-size limit: DOS reports success with fewer bytes written.
    if (put < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) break;
    if (put < 0) return *done > 0 ? 0 : DosErrorFromErrno(errno);
    if (put == 0) break;
    *done = static_cast<uint16_t>(*done + put);
  }
  return 0;
}

}  // namespace

HostDosFiles::~HostDosFiles() {
  for (PcHandle handle = kFirstFileHandle; handle < kHandleCount; ++handle)
    if (files_[handle].used) close(files_[handle].fd);
}

int HostDosFiles::FreeHandle() const {
  for (int handle = kFirstFileHandle; handle < kHandleCount; ++handle)
    if (!files_[handle].used) return handle;
  return -1;
}

OpenFile* HostDosFiles::FileOf(PcHandle handle) {
  if (handle < kFirstFileHandle || handle >= kHandleCount || !files_[handle].used) return nullptr;
  return &files_[handle];
}

uint16_t HostDosFiles::Install(int fd, bool canRead, bool canWrite, PcHandle* handle) {
  const int slot = FreeHandle();
  if (slot < 0) {
    close(fd);
    return PcDosError::TooManyOpenFiles;
  }
  struct stat info;
  const bool known = fstat(fd, &info) == 0;
  const bool regular = known && S_ISREG(info.st_mode);
  OpenFile& file = files_[slot];
  file = OpenFile{};
  file.used = true;
  file.fd = fd;
  file.canRead = canRead;
  file.canWrite = canWrite;
  file.regular = regular;
  file.device = known ? info.st_dev : 0;
  file.inode = known ? info.st_ino : 0;
  *handle = static_cast<PcHandle>(slot);
  return 0;
}

// The file changed through `changed`: no handle of the process may read it from what it
// read ahead before.
void HostDosFiles::ForgetReadAhead(const OpenFile& changed) {
  for (uint32_t rest = handlesAhead_; rest != 0; rest &= rest - 1) {
    OpenFile& file = files_[__builtin_ctz(rest)];
    if (file.device == changed.device && file.inode == changed.inode) file.aheadFilled = 0;
  }
}

// A regular file's read at its handle's position: from the read-ahead where it holds the
// bytes, else from the host, straight into `bytes` when the read is as large as the
// read-ahead.
uint16_t HostDosFiles::ReadRegular(OpenFile* file, uint8_t* bytes, uint16_t count, uint16_t* done) {
  uint64_t at = file->position;
  while (*done < count) {
    const size_t want = count - *done;
    if (at >= file->aheadStart && at - file->aheadStart < file->aheadFilled) {
      const size_t offset = static_cast<size_t>(at - file->aheadStart);
      const size_t part = std::min(want, file->aheadFilled - offset);
      std::memcpy(bytes + *done, file->ahead.data() + offset, part);
      *done = static_cast<uint16_t>(*done + part);
      at += part;
      continue;
    }
    const bool direct = want >= kReadAheadSize;
    if (!direct && file->ahead.empty()) file->ahead.resize(kReadAheadSize);
    uint8_t* into = direct ? bytes + *done : file->ahead.data();
    const size_t size = direct ? want : kReadAheadSize;
    file->aheadFilled = 0;
    const ssize_t got = ReadAt(file->fd, into, size, at);
    if (got < 0) {
      file->position = at;
      return *done > 0 ? 0 : DosErrorFromErrno(errno);
    }
    if (direct) {
      *done = static_cast<uint16_t>(*done + got);
      at += static_cast<uint64_t>(got);
      break;
    }
    file->aheadStart = at;
    file->aheadFilled = static_cast<size_t>(got);
    handlesAhead_ |= 1u << (file - files_);
    // A short read was the end of the file: what it got is served, and the next read asks
    // the host again.
    if (static_cast<size_t>(got) < size) {
      const size_t part = std::min(want, file->aheadFilled);
      std::memcpy(bytes + *done, file->ahead.data(), part);
      *done = static_cast<uint16_t>(*done + part);
      at += part;
      break;
    }
  }
  file->position = at;
  return 0;
}

uint16_t HostDosFiles::WriteToConsole(const void* buffer, uint16_t count, uint16_t* done) {
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  for (uint16_t i = 0; i < count; ++i) console_.Write(bytes[i]);
  *done = count;
  return 0;
}

uint16_t HostDosFiles::Open(const char* path, uint8_t mode, PcHandle* handle) {
  const uint8_t access = mode & PcOpenMode::AccessMask;
  const uint8_t sharing = mode & PcOpenMode::SharingMask;
  if (access > PcOpenMode::ReadWrite || sharing > PcOpenMode::DenyNone)
    return PcDosError::BadAccessCode;
  HostPath resolved;
  if (const uint16_t error = HostPathResolve(config_, path, &resolved)) return error;
  if (!HostPathNameIsFileName(resolved.name)) return PcDosError::PathNotFound;
  if (!resolved.exists) return PcDosError::FileNotFound;
  if (FreeHandle() < 0) return PcDosError::TooManyOpenFiles;
  const std::string host = resolved.Host();
  struct stat info;
  if (stat(host.c_str(), &info) != 0) return DosErrorFromErrno(errno);
  // Anything but a regular file (a directory, FIFO, socket or device) is refused as DOS
  // refuses a directory, before it is opened at all.
  if (!S_ISREG(info.st_mode)) return PcDosError::AccessDenied;
  const bool readOnlyFile = HasNoWriteBits(info);
  if (access != PcOpenMode::ReadOnly && readOnlyFile) return PcDosError::AccessDenied;
  uint16_t openError = 0;
  const int fd = OpenHost(host, access, 0, false, &openError);
  if (fd < 0) return openError;
  if (const uint16_t error = DosShareAcquire(fd, access, sharing)) {
    close(fd);
    return error;
  }
  return Install(fd, access != PcOpenMode::WriteOnly, access != PcOpenMode::ReadOnly, handle);
}

uint16_t HostDosFiles::Create(const char* path, PcHandle* handle) {
  HostPath resolved;
  if (const uint16_t error = HostPathResolve(config_, path, &resolved)) return error;
  if (!HostPathNameIsFileName(resolved.name)) return PcDosError::PathNotFound;
  if (FreeHandle() < 0) return PcDosError::TooManyOpenFiles;
  const std::string host = resolved.Host();
  if (resolved.exists) {
    // A regular file is emptied; a character device takes the writes, as a DOS device
    // does when its name is created; a directory, FIFO or socket is refused.
    struct stat info;
    if (stat(host.c_str(), &info) == 0 &&
        (!(S_ISREG(info.st_mode) || S_ISCHR(info.st_mode)) || HasNoWriteBits(info)))
      return PcDosError::AccessDenied;
  } else if (DirectoryIsReadOnly(resolved.directory)) {
    return PcDosError::AccessDenied;
  }
  uint16_t openError = 0;
  const int fd = OpenHost(host, PcOpenMode::ReadWrite, O_CREAT, true, &openError);
  if (fd < 0) return openError;
  // Creating opens in compatibility mode; a file that another open holds denying write or
  // read is left as it is.
  if (const uint16_t error =
          DosShareAcquire(fd, PcOpenMode::ReadWrite, PcOpenMode::Compatibility)) {
    close(fd);
    return error;
  }
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) {
    const int error = errno;
    close(fd);
    return DosErrorFromErrno(error);
  }
  const uint16_t error = Install(fd, true, true, handle);
  if (error == 0) ForgetReadAhead(files_[*handle]);  // emptied under its other handles
  return error;
}

uint16_t HostDosFiles::Read(PcHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  if (IsStandardHandle(handle)) return 0;  // no keyboard input: the end of the file
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return PcDosError::BadHandle;
  if (!file->canRead) return PcDosError::AccessDenied;
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  if (file->regular) return ReadRegular(file, bytes, count, done);
  while (*done < count) {
    const ssize_t got = read(file->fd, bytes + *done, count - *done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return *done > 0 ? 0 : DosErrorFromErrno(errno);
    if (got == 0) break;
    *done = static_cast<uint16_t>(*done + got);
    break;  // a device gives what it has
  }
  return 0;
}

uint16_t HostDosFiles::Write(PcHandle handle, const void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  if (handle == kStandardOutput || handle == kStandardError)
    return WriteToConsole(buffer, count, done);
  if (IsStandardHandle(handle)) {
    *done = count;
    return 0;
  }
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return PcDosError::BadHandle;
  if (!file->canWrite) return PcDosError::AccessDenied;
  // DOS: a write of no bytes cuts or extends the file to the current position.
  if (count == 0) return Truncate(handle);
  // A regular file stops at DOS's largest size: the write comes up short there, as on a
  // full disk.
  uint16_t allowed = count;
  if (file->regular) {
    const uint64_t room = kLargestFileSize - std::min(file->position, kLargestFileSize);
    if (room < count) allowed = static_cast<uint16_t>(room);
  }
  const uint16_t error = WriteBytes(file, static_cast<const uint8_t*>(buffer), allowed, done);
  if (file->regular) {
    file->position += *done;
    if (*done > 0) ForgetReadAhead(*file);
  }
  return error;
}

uint16_t HostDosFiles::Seek(PcHandle handle, int32_t offset, uint8_t origin, uint32_t* position) {
  if (IsStandardHandle(handle)) {
    *position = 0;
    return 0;
  }
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return PcDosError::BadHandle;
  int64_t base = 0;
  if (origin == PcSeekOrigin::Current) {
    base = file->regular ? static_cast<int64_t>(file->position) : lseek(file->fd, 0, SEEK_CUR);
  } else if (origin == PcSeekOrigin::End) {
    base = lseek(file->fd, 0, SEEK_END);
  } else if (origin != PcSeekOrigin::Start) {
    return PcDosError::InvalidFunction;
  }
  if (base < 0) base = 0;  // a device: no position
  // DOS keeps a 32-bit position; moving before the start wraps, as it does there.
  const uint32_t target = origin == PcSeekOrigin::Start
                              ? static_cast<uint32_t>(offset)
                              : static_cast<uint32_t>(base + static_cast<int64_t>(offset));
  if (file->regular) {
    file->position = target;
    file->aheadFilled = 0;  // a seek reads the file afresh, as DOS does
    *position = target;
    return 0;
  }
  if (lseek(file->fd, static_cast<off_t>(target), SEEK_SET) < 0 && errno != ESPIPE)
    return DosErrorFromErrno(errno);
  *position = target;
  return 0;
}

uint16_t HostDosFiles::Truncate(PcHandle handle) {
  if (IsStandardHandle(handle)) return 0;
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return PcDosError::BadHandle;
  if (!file->canWrite) return PcDosError::AccessDenied;
  if (!file->regular) return 0;
  ForgetReadAhead(*file);
  if (ftruncate(file->fd, static_cast<off_t>(file->position)) != 0) {
    // Extending past the file-size limit: as a full disk, nothing happens.
    if (errno == EFBIG || errno == ENOSPC) return 0;
    return DosErrorFromErrno(errno);
  }
  return 0;
}

uint16_t HostDosFiles::Close(PcHandle handle) {
  if (IsStandardHandle(handle)) return 0;
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return PcDosError::BadHandle;
  close(file->fd);  // releases the sharing locks
  *file = OpenFile{};
  return 0;
}

// A file open elsewhere is deleted all the same: the host keeps it for its holders. Only a
// regular file is deleted; a symbolic link counts as what it names (a link to a file is
// removed, the file stays), so that a device or FIFO is never removed, even by root.
uint16_t HostDosFiles::Delete(const char* path) {
  HostPath resolved;
  if (const uint16_t error = HostPathResolve(config_, path, &resolved)) return error;
  if (!HostPathNameIsFileName(resolved.name)) return PcDosError::PathNotFound;
  if (!resolved.exists) return PcDosError::FileNotFound;
  const std::string host = resolved.Host();
  struct stat info;
  if (stat(host.c_str(), &info) != 0) {
    // A dangling link: there is no file behind the name.
    return errno == ENOENT ? PcDosError::FileNotFound : DosErrorFromErrno(errno);
  }
  if (!S_ISREG(info.st_mode) || HasNoWriteBits(info) || DirectoryIsReadOnly(resolved.directory))
    return PcDosError::AccessDenied;
  if (unlink(host.c_str()) != 0) return DosErrorFromErrno(errno);
  return 0;
}

uint16_t HostDosFiles::Find(const char* path) const {
  return DosFind(config_, path);
}
