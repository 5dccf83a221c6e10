// DOS sharing modes between processes, and against the locks of other Linux programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "pc/dos_files.h"
#include "program_run.h"

namespace {

// Another process that takes hold of a file and keeps it until this object goes.
class OtherProcess {
 public:
  // `take` runs in the child; its result comes back as result().
  explicit OtherProcess(const std::function<int()>& take) {
    int report[2], release[2];
    if (pipe(report) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(report[0]);
      close(release[1]);
      const int result = take();
      if (write(report[1], &result, sizeof result) != sizeof result) _exit(1);
      char byte;
      while (read(release[0], &byte, 1) > 0) {
      }
      _exit(0);
    }
    close(report[1]);
    close(release[0]);
    releaseFd_ = release[1];
    if (read(report[0], &result_, sizeof result_) != sizeof result_) result_ = -1;
    close(report[0]);
  }
  ~OtherProcess() {
    if (releaseFd_ >= 0) close(releaseFd_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  int result() const { return result_; }

 private:
  pid_t pid_ = -1;
  int releaseFd_ = -1;
  int result_ = -1;
};

class DosSharingTest : public ::testing::Test {
 protected:
  void SetUp() override { path = dir.Write("NODE.DAT", "node data"); }
  uint16_t OpenHere(uint8_t mode) {
    PcHandle handle;
    const uint16_t error = PcFileOpen(path.c_str(), mode, &handle);
    if (error == 0) PcFileClose(handle);
    return error;
  }
  std::function<int()> DosOpen(uint8_t mode) {
    const std::string file = path;
    return [file, mode] {
      PcHandle handle;
      return static_cast<int>(PcFileOpen(file.c_str(), mode, &handle));
    };
  }
  // A whole-file fcntl lock, as Python's fcntl.lockf takes it.
  std::function<int()> RecordLock(short type) {
    const std::string file = path;
    return [file, type] {
      const int fd = open(file.c_str(), O_RDWR);
      struct flock lock = {};
      lock.l_type = type;
      lock.l_whence = SEEK_SET;
      return fcntl(fd, F_SETLK, &lock);
    };
  }
  std::function<int()> Flock(int operation) {
    const std::string file = path;
    return [file, operation] {
      const int fd = open(file.c_str(), O_RDONLY);
      return flock(fd, operation | LOCK_NB);
    };
  }

  TempDir dir;
  std::string path;
};

struct ShareCase {
  uint8_t held;
  uint8_t wanted;
  uint16_t error;
};

TEST_F(DosSharingTest, OpensOfAnotherProcessFollowTheDosRules) {
  const ShareCase cases[] = {
      {0x22, 0x22, 32},
      {0x22, 0x21, 32},
      {0x22, 0x40, 0},
      {0x22, 0x20, 32},
      {0x22, 0x42, 32},
      {0x20, 0x20, 0},
      {0x20, 0x40, 0},
      {0x20, 0x42, 32},
      {0x20, 0x22, 32},
      {0x12, 0x40, 32},
      {0x10, 0x40, 32},
      {0x40, 0x12, 32},
      {0x40, 0x41, 0},
      {0x40, 0x42, 0},
      {0x40, 0x20, 0},
      {0x42, 0x20, 32},
      {0x32, 0x41, 0},
      {0x32, 0x40, 32},
      {0x41, 0x30, 0},
      {0x40, 0x30, 32},
      // Compatibility mode denies nothing, and yields to what the others deny.
      {0x02, 0x40, 0},
      {0x00, 0x40, 0},
      {0x40, 0x02, 0},
      {0x40, 0x00, 0},
      {0x02, 0x02, 0},
      {0x00, 0x00, 0},
      {0x00, 0x20, 0},
      {0x20, 0x00, 0},
      {0x01, 0x30, 0},
      {0x30, 0x01, 0},
      {0x02, 0x20, 32},
      {0x22, 0x02, 32},
      {0x20, 0x02, 32},
      {0x02, 0x12, 32},
      {0x12, 0x02, 32},
      {0x00, 0x10, 32},
      {0x10, 0x00, 32},
      {0x30, 0x00, 32},
      {0x00, 0x30, 32},
      {0x02, 0x30, 32},
      // The door's start-up opens (deny write) against its write-back (deny read/write).
      {0x22, 0x12, 32},
      {0x12, 0x22, 32},
      {0x12, 0x12, 32},
      {0x12, 0x20, 32},
  };
  for (const ShareCase& c : cases) {
    OtherProcess other(DosOpen(c.held));
    ASSERT_EQ(other.result(), 0);
    EXPECT_EQ(OpenHere(c.wanted), c.error)
        << std::hex << "held " << int(c.held) << ", wanted " << int(c.wanted);
  }
}

TEST_F(DosSharingTest, CompatibilityReadsOfAReadOnlyFileShare) {
  chmod(path.c_str(), 0444);
  OtherProcess other(DosOpen(0x00));
  ASSERT_EQ(other.result(), 0);
  EXPECT_EQ(OpenHere(0x00), 0);
  EXPECT_EQ(OpenHere(0x40), 0);
}

TEST_F(DosSharingTest, TheFileIsFreeWhenTheOtherProcessEnds) {
  { OtherProcess other(DosOpen(0x12)); }
  EXPECT_EQ(OpenHere(0x12), 0);
}

TEST_F(DosSharingTest, CreateLeavesAHeldFileAlone) {
  OtherProcess other(DosOpen(0x20));
  ASSERT_EQ(other.result(), 0);
  PcHandle handle;
  EXPECT_EQ(PcFileCreate(path.c_str(), &handle), 32);
  EXPECT_EQ(dir.Read("NODE.DAT"), "node data");
}

// Creating is a compatibility-mode open too: it yields to opens that deny writing or
// reading, not to one that denies nothing.
TEST_F(DosSharingTest, CreateYieldsToTheOpensThatDeny) {
  for (uint8_t held : {0x22, 0x12, 0x30}) {
    OtherProcess other(DosOpen(held));
    ASSERT_EQ(other.result(), 0);
    PcHandle handle;
    EXPECT_EQ(PcFileCreate(path.c_str(), &handle), 32) << std::hex << int(held);
    EXPECT_EQ(dir.Read("NODE.DAT"), "node data");
  }
  OtherProcess other(DosOpen(0x42));
  ASSERT_EQ(other.result(), 0);
  PcHandle handle;
  ASSERT_EQ(PcFileCreate(path.c_str(), &handle), 0);
  PcFileClose(handle);
  EXPECT_EQ(dir.Read("NODE.DAT"), "");
}

TEST_F(DosSharingTest, TwoOpensInOneProcessAlsoConflict) {
  PcHandle first, second;
  ASSERT_EQ(PcFileOpen(path.c_str(), 0x22, &first), 0);
  EXPECT_EQ(PcFileOpen(path.c_str(), 0x22, &second), 32);
  EXPECT_EQ(PcFileOpen(path.c_str(), 0x40, &second), 0);
  PcFileClose(second);
  PcFileClose(first);
}

TEST_F(DosSharingTest, ALockOfAnotherProgramMakesEveryOpenFail) {
  for (short type : {F_WRLCK, F_RDLCK}) {
    OtherProcess other(RecordLock(type));
    ASSERT_EQ(other.result(), 0);
    for (uint8_t mode : {0x40, 0x20, 0x42, 0x12, 0x00})
      EXPECT_EQ(OpenHere(mode), 32) << "lock " << type << std::hex << ", mode " << int(mode);
  }
  OtherProcess exclusive(Flock(LOCK_EX));
  ASSERT_EQ(exclusive.result(), 0);
  EXPECT_EQ(OpenHere(0x40), 32);
}

TEST_F(DosSharingTest, ASharedFlockKeepsOnlyExclusiveOpensOut) {
  OtherProcess other(Flock(LOCK_SH));
  ASSERT_EQ(other.result(), 0);
  EXPECT_EQ(OpenHere(0x40), 0);
  EXPECT_EQ(OpenHere(0x22), 0);
  EXPECT_EQ(OpenHere(0x02), 0);
  EXPECT_EQ(OpenHere(0x12), 32);
}

TEST_F(DosSharingTest, AnotherProgramSeesTheFileHeld) {
  PcHandle handle;
  ASSERT_EQ(PcFileOpen(path.c_str(), 0x40, &handle), 0);
  EXPECT_NE(OtherProcess(RecordLock(F_WRLCK)).result(), 0);
  EXPECT_NE(OtherProcess(Flock(LOCK_EX)).result(), 0);
  EXPECT_EQ(OtherProcess(Flock(LOCK_SH)).result(), 0);
  PcFileClose(handle);
  ASSERT_EQ(PcFileOpen(path.c_str(), 0x12, &handle), 0);
  EXPECT_NE(OtherProcess(Flock(LOCK_SH)).result(), 0);
  PcFileClose(handle);
  EXPECT_EQ(OtherProcess(RecordLock(F_WRLCK)).result(), 0);
}

}  // namespace
