// DOS sharing modes between processes, kept with locks on the host file.
//
// Every open takes open-file-description locks (fcntl F_OFD_SETLK) on four bytes far
// beyond any data (2^62 and up): a shared lock on the "reading" byte while the open may
// read, on the "writing" byte while it may write, on the "denying read" and "denying
// write" bytes while its sharing mode denies those. After placing its own locks it tests
// for another holder on the opposite bytes (reading against denying read, and so on); a
// conflict undoes the open with error 32. Placing before testing means two racing opens
// cannot both succeed.
//
// Compatibility mode (sharing 00h) counts as deny none: 02h, the run time's default open
// mode, is plain read/write that restricts no other open. It still yields to the opens of
// others that deny what it does.
//
// Besides, every open holds a flock(2) lock: exclusive when it denies both reading and
// writing, shared otherwise.
//
// What another program sees and does:
// - Any fcntl lock (POSIX or OFD, shared or exclusive) over the file's whole range, e.g.
//   Python `fcntl.lockf(f, fcntl.LOCK_EX)` or `fcntl.lockf(f, fcntl.LOCK_SH)`, makes every
//   open here fail with 32 while it is held; such a lock cannot be taken exclusively while
//   an open here holds the file.
// - `flock -x FILE command` (flock(2) LOCK_EX) makes every open here fail with 32;
//   `flock -s` makes the opens that deny read/write fail. Both wait (or fail with -n)
//   while an open here holds the file exclusively.
#pragma once

#include <stdint.h>

// Takes the locks on `fd` for an open with DOS access (0 read, 1 write, 2 both) and
// sharing mode (bits 4-6 of the open mode); 0 or 32. Closing the descriptor releases them.
uint16_t DosShareAcquire(int fd, uint8_t access, uint8_t sharing);
