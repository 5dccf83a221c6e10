// The lock protocol of the DOS sharing modes.
#include "pc/host/dos/dos_sharing.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "pc/dos_files.h"

namespace {

// Enforces DOS sharing between opens of one host file with flock and shared locks on four bytes at
// 2^62, far past a DOS file's end. An open locks the byte of each thing it does or denies, then
// looks for other holders of the opposite bytes. The locks belong to the open file description, so
// two opens in one process conflict as two processes do.
constexpr off_t kLockBase = static_cast<off_t>(1) << 62;
constexpr off_t kReadingByte = kLockBase + 0;
constexpr off_t kWritingByte = kLockBase + 1;
constexpr off_t kDenyingReadByte = kLockBase + 2;
constexpr off_t kDenyingWriteByte = kLockBase + 3;

enum class LockResult { Taken, Conflict, Unsupported };

// A lock request of `type` on `length` bytes from `start`.
struct flock ByteRange(short type, off_t start, off_t length) {
  // The zeroed l_pid is required by the F_OFD commands.
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return lock;
}

LockResult PlaceShared(int fd, off_t byte) {
  struct flock lock = ByteRange(F_RDLCK, byte, 1);
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return LockResult::Taken;
  return errno == EAGAIN || errno == EACCES ? LockResult::Conflict : LockResult::Unsupported;
}

// True when a lock of another owner covers the byte.
bool HeldByOther(int fd, off_t byte) {
  // Asks as a writer, because a read lock would not conflict with the shared locks sought.
  struct flock lock = ByteRange(F_WRLCK, byte, 1);
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

void Release(int fd) {
  struct flock lock = ByteRange(F_UNLCK, kLockBase, 4);
  fcntl(fd, F_OFD_SETLK, &lock);
  flock(fd, LOCK_UN);
}

}  // namespace

uint16_t DosShareAcquire(int fd, uint8_t access, uint8_t sharing) {
  const bool reading = access != PcOpenMode::WriteOnly;
  const bool writing = access != PcOpenMode::ReadOnly;
  // Compatibility mode denies nothing, as deny none.
  const bool denyRead = sharing == PcOpenMode::DenyReadWrite || sharing == PcOpenMode::DenyRead;
  const bool denyWrite = sharing == PcOpenMode::DenyReadWrite || sharing == PcOpenMode::DenyWrite;

  // Only denying both takes flock exclusively; a failure other than EWOULDBLOCK is passed over.
  const int flockMode = (denyRead && denyWrite ? LOCK_EX : LOCK_SH) | LOCK_NB;
  if (flock(fd, flockMode) != 0 && errno == EWOULDBLOCK) return PcDosError::SharingViolation;

  struct Claim {
    bool wanted;
    off_t byte;
    off_t opposite;
  };
  const Claim claims[] = {{reading, kReadingByte, kDenyingReadByte},
                          {writing, kWritingByte, kDenyingWriteByte},
                          {denyRead, kDenyingReadByte, kReadingByte},
                          {denyWrite, kDenyingWriteByte, kWritingByte}};
  for (const Claim& claim : claims) {
    if (!claim.wanted) continue;
    const LockResult result = PlaceShared(fd, claim.byte);
    if (result == LockResult::Unsupported) return 0;  // a file system without locks
    if (result == LockResult::Conflict) {
      Release(fd);
      return PcDosError::SharingViolation;
    }
  }
  // Looking only after claiming means that of two racing opens at least one sees the other. A
  // reader denying write holds bytes 0 and 3; a later writer claims byte 1, finds 3 held and gets
  // SharingViolation.
  for (const Claim& claim : claims) {
    if (claim.wanted && HeldByOther(fd, claim.opposite)) {
      Release(fd);
      return PcDosError::SharingViolation;
    }
  }
  return 0;
}
