// Reading and writing one record of a host file without holding the file: a regular file
// is read where the record is, and written anew beside itself with every other byte
// copied; anything else (a device, a FIFO) is read for at most one record and one byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vxhost {

// Why nothing can be made at `path` when a directory on its way is the cause: "the
// directory D does not exist" or "D is not a directory" for the first such D; "" when all
// of them are there.
std::string DirectoryProblem(const std::string& path);

class HostFile {
 public:
  HostFile() = default;
  ~HostFile();
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // Opens `path` for reading when it is there (without waiting on a FIFO); a file that is
  // not there counts as empty. False when it is there but cannot be read (a directory).
  bool Open(const std::string& path, size_t recordSize);

  bool Exists() const { return fd_ >= 0; }
  bool Regular() const { return regular_; }
  // A regular file's length; of anything else, the bytes it gave (one record and one byte
  // at most).
  uint64_t Length() const { return length_; }

  // The `size` bytes at `base`, zeros where the file ends before them; false on a read
  // error.
  bool ReadRecord(uint64_t base, size_t size, std::vector<uint8_t>* record) const;

  // Writes the file with `record` at `base`, every other byte as it was, cut or padded with
  // zeros to `length`. A regular or new file is written beside itself and renamed into
  // place, so that a failed write leaves it as it was; it keeps its mode, a symbolic link
  // stays a link. Where nothing can be made beside it (a directory without write
  // permission, a device), it is written in place. False when it could not be written.
  bool Write(uint64_t base, const std::vector<uint8_t>& record, uint64_t length) const;

 private:
  bool WriteBeside(const std::string& target, const std::vector<uint8_t>& record, uint64_t base,
                   uint64_t length, bool* tried) const;
  bool WriteInPlace(const std::string& target, const std::vector<uint8_t>& record, uint64_t base,
                    uint64_t length) const;
  // Fills `buffer` with the file's bytes from `position`, with `record` laid over them
  // and zeros past the end of both.
  bool Compose(uint64_t position, uint8_t* buffer, size_t count, uint64_t base,
               const std::vector<uint8_t>& record) const;
  // Writes the `length` bytes that Compose gives from the start to `fd`; false when any
  // of it failed.
  bool WriteComposed(int fd, const std::vector<uint8_t>& record, uint64_t base,
                     uint64_t length) const;

  std::string path_;
  int fd_ = -1;
  bool regular_ = false;
  uint64_t length_ = 0;
  std::vector<uint8_t> head_;  // what a file that is not regular gave
};

}  // namespace vxhost
