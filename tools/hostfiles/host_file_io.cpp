#include "host_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace vxhost {

namespace {

constexpr size_t kChunk = 65536;

// Writes all the bytes; false when any of it failed (a full disk, a file-size limit).
bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
  for (size_t done = 0; done < count;) {
    const ssize_t put = write(fd, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// Reads up to `count` bytes at `position` (at the current position when `position` is
// negative); the number read, or -1 on an error. A FIFO without data ends the reading.
ssize_t ReadSome(int fd, uint8_t* buffer, size_t count, off_t position) {
  size_t done = 0;
  while (done < count) {
    const ssize_t got =
        position < 0 ? read(fd, buffer + done, count - done)
                     : pread(fd, buffer + done, count - done, position + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) break;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

std::string DirectoryProblem(const std::string& path) {
  // Each directory on the way in turn, so that the first missing one is named.
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string directory = path.substr(0, slash);
    struct stat info;
    if (stat(directory.c_str(), &info) != 0)
      return errno == ENOENT ? "the directory " + directory + " does not exist" : "";
    if (!S_ISDIR(info.st_mode)) return directory + " is not a directory";
  }
  return "";
}

HostFile::~HostFile() {
  if (fd_ >= 0) close(fd_);
}

bool HostFile::Open(const std::string& path, size_t recordSize) {
  path_ = path;
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) return true;  // not there, or not to be opened: counts as missing
  struct stat info;
  if (fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) return false;
  regular_ = S_ISREG(info.st_mode);
  if (regular_) {
    length_ = static_cast<uint64_t>(info.st_size);
    return true;
  }
  head_.resize(recordSize + 1);
  const ssize_t got = ReadSome(fd_, head_.data(), head_.size(), -1);
  if (got < 0) return false;
  head_.resize(static_cast<size_t>(got));
  length_ = head_.size();
  return true;
}

bool HostFile::Compose(uint64_t position, uint8_t* buffer, size_t count, uint64_t base,
                       const std::vector<uint8_t>& record) const {
  std::fill(buffer, buffer + count, 0);
  if (position < length_) {
    const size_t available = static_cast<size_t>(std::min<uint64_t>(count, length_ - position));
    if (regular_) {
      if (ReadSome(fd_, buffer, available, static_cast<off_t>(position)) < 0) return false;
    } else {
      std::copy(head_.begin() + static_cast<ptrdiff_t>(position),
                head_.begin() + static_cast<ptrdiff_t>(position + available), buffer);
    }
  }
  const uint64_t from = std::max(position, base);
  const uint64_t to = std::min<uint64_t>(position + count, base + record.size());
  for (uint64_t at = from; at < to; ++at) buffer[at - position] = record[at - base];
  return true;
}

bool HostFile::WriteComposed(int fd, const std::vector<uint8_t>& record, uint64_t base,
                             uint64_t length) const {
  uint8_t buffer[kChunk];
  for (uint64_t position = 0; position < length; position += kChunk) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(kChunk, length - position));
    if (!Compose(position, buffer, count, base, record) || !WriteAll(fd, buffer, count))
      return false;
  }
  return true;
}

bool HostFile::ReadRecord(uint64_t base, size_t size, std::vector<uint8_t>* record) const {
  record->assign(size, 0);
  return Compose(base, record->data(), size, 0, {});
}

bool HostFile::WriteBeside(const std::string& target, const std::vector<uint8_t>& record,
                           uint64_t base, uint64_t length, bool* tried) const {
  struct stat info;
  const bool exists = stat(target.c_str(), &info) == 0;
  const std::string fresh = target + ".vxhost-new";
  const mode_t mode = exists ? (info.st_mode & 07777) : 0666;
  *tried = !exists || S_ISREG(info.st_mode);
  const int fd = *tried ? open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode) : -1;
  if (fd < 0) {
    *tried = false;
    return false;
  }
  bool written = !exists || fchmod(fd, mode) == 0;  // the mode as it was, whatever the umask
  written = written && WriteComposed(fd, record, base, length);
  written = close(fd) == 0 && written;
  if (written && rename(fresh.c_str(), target.c_str()) == 0) return true;
  unlink(fresh.c_str());
  return false;
}

bool HostFile::WriteInPlace(const std::string& target, const std::vector<uint8_t>& record,
                            uint64_t base, uint64_t length) const {
  const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return false;
  struct stat info;
  bool written = fstat(fd, &info) == 0;
  if (written && S_ISREG(info.st_mode)) {
    // Only the record changes; the rest of the file is there already.
    const uint64_t end = std::min<uint64_t>(base + record.size(), length);
    for (uint64_t at = base; written && at < end;) {
      const ssize_t put = pwrite(fd, record.data() + (at - base), static_cast<size_t>(end - at),
                                 static_cast<off_t>(at));
      if (put < 0 && errno == EINTR) continue;
      written = put > 0;
      if (written) at += static_cast<uint64_t>(put);
    }
    written = written && ftruncate(fd, static_cast<off_t>(length)) == 0;
  } else if (written) {
    // A device takes the bytes from its start, as many as the file is to have.
    written = WriteComposed(fd, record, base, length);
  }
  return close(fd) == 0 && written;
}

bool HostFile::Write(uint64_t base, const std::vector<uint8_t>& record, uint64_t length) const {
  char resolved[PATH_MAX];
  const std::string target = realpath(path_.c_str(), resolved) != nullptr ? resolved : path_;
  struct stat info;
  if (stat(target.c_str(), &info) == 0 && access(target.c_str(), W_OK) != 0) return false;
  bool tried = false;
  if (WriteBeside(target, record, base, length, &tried)) return true;
  return !tried && WriteInPlace(target, record, base, length);
}

}  // namespace vxhost
