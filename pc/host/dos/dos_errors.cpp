// errno to DOS error numbers.
#include "pc/host/dos/dos_errors.h"

#include <cerrno>

#include "pc/dos_files.h"

// A switch picks the DOS error for an errno. A value it does not list, 0 included, comes out as
// AccessDenied, so call it only after a failure, before another call overwrites errno.
uint16_t DosErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return PcDosError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return PcDosError::PathNotFound;
    case EMFILE:
    case ENFILE:
      return PcDosError::TooManyOpenFiles;
    case EBADF:
      return PcDosError::BadHandle;
    case EAGAIN:
      return PcDosError::SharingViolation;
    case EDEADLK:
      return PcDosError::LockViolation;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EEXIST:
    default:
      return PcDosError::AccessDenied;
  }
}
