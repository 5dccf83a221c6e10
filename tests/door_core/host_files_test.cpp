// The host's files: paths from PCEXPRESS, reading at start, sharing with other processes,
// and the write-back at exit.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "door/exit_handler.h"
#include "door/host_files.h"
#include "door_fixture.h"
#include "pc/host/machine/clock.h"
#include "pc/host/program_machine.h"
#include "runtime/file_mode.h"
#include "tests/support/case_name.h"

namespace {

using case_name::operator<<;

std::string Text(const ShortStringBase& text) {
  return std::string(text.Data(), text.Length());
}

struct BbsDirCase {
  const char* name;
  const char* pcexpress;  // nullptr: unset
  const char* bbsDir;
  const char* dropFile;  // node 1
};

class BbsDirTest : public DoorTest, public ::testing::WithParamInterface<BbsDirCase> {};

TEST_P(BbsDirTest, TakesPcexpressWithOneBackslash) {
  if (GetParam().pcexpress == nullptr) {
    unsetenv("PCEXPRESS");
  } else {
    setenv("PCEXPRESS", GetParam().pcexpress, 1);
  }
  DoorState.NodeNumber = 1;
  SetBbsDirFromEnvironment();
  EXPECT_EQ(Text(DoorState.BbsDir), GetParam().bbsDir);
  EXPECT_EQ(Text(NodeFilePath(kDropFileStem)), GetParam().dropFile);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BbsDirTest,
    ::testing::Values(BbsDirCase{"backslash added", "C:\\PCE", "C:\\PCE\\", "C:\\PCE\\PCEDOOR.DA1"},
                      BbsDirCase{"backslash kept", "C:\\PCE\\", "C:\\PCE\\",
                                 "C:\\PCE\\PCEDOOR.DA1"},
                      BbsDirCase{"empty", "", "", "PCEDOOR.DA1"},
                      BbsDirCase{"unset", nullptr, "", "PCEDOOR.DA1"},
                      // Cut to 79 characters after the backslash is added: the backslash is lost.
                      BbsDirCase{"cut to 79 backslash lost",
                                 "C:\\0123456789012345678901234567890123456789012345678901234567"
                                 "890123456789ABCDEFGH",
                                 "C:\\0123456789012345678901234567890123456789012345678901234567"
                                 "890123456789ABCDEF",
                                 "C:\\0123456789012345678901234567890123456789012345678901234567"
                                 "890123456789ABCDEFPCEDOOR.DA1"}),
    CaseName());

TEST(ShareModeTest, MapsTheTwoPermissionsToTheOpenModeByte) {
  struct {
    bool read, write;
    uint8_t mode;
  } cases[] = {{true, true, 0x42}, {true, false, 0x22}, {false, true, 0x32}, {false, false, 0x12}};
  for (auto c : cases) {
    SetShareMode(c.read, c.write);
    EXPECT_EQ(FileMode(), c.mode) << c.read << c.write;
  }
  SetFileMode(kDefaultFileMode);
}

class HostFileTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    SetBbsDirFromEnvironment();
  }
  // Another process's view: a whole-file lock as `flock`-less programs take it.
  int LockFile(const std::string& name, short type) {
    int fd = open((dir.path() + "/" + name).c_str(), O_RDWR);
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_OFD_SETLK, &lock) != 0) {
      if (fd >= 0) close(fd);
      return -1;
    }
    return fd;
  }
};

TEST_F(HostFileTest, DropFileSetsTheCallersFlagsAndTheStartTime) {
  MakeNodeFiles(0, {"--ansi", "1", "--local-logon", "0", "--time-left", "45"});
  PcHostSetClock(1996, 3, 2, 14, 27, 59);
  ReadDropFile();
  ReadNodeConfig();
  EXPECT_TRUE(DoorState.DropFileRead);
  EXPECT_TRUE(DoorState.ConfigRead);
  EXPECT_TRUE(DoorState.AnsiEnabled);
  EXPECT_FALSE(DoorState.LocalMode);
  EXPECT_EQ(DoorState.TimeLeftAtStart, 45);
  EXPECT_EQ(DoorState.StartHour, 14);
  EXPECT_EQ(DoorState.StartMinute, 27);
}

TEST_F(HostFileTest, MissingFilesLeaveTheFlagsFalse) {
  ReadDropFile();
  ReadNodeConfig();
  EXPECT_FALSE(DoorState.DropFileRead);
  EXPECT_FALSE(DoorState.ConfigRead);
  EXPECT_TRUE(DoorState.LocalMode);
}

TEST_F(HostFileTest, AShortDropFileLeavesTheBytesBeyondItsEnd) {
  MakeNodeFiles(0, {"--user-name", "SHORT", "--time-left", "30"});
  door_run::Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--size", "1318"});  // half of TimeLeft
  std::memset(DoorState.Drop.bytes, 0xAA, sizeof DoorState.Drop.bytes);
  ReadDropFile();
  EXPECT_TRUE(DoorState.DropFileRead);
  EXPECT_EQ(DoorState.Drop.bytes[0], 5);
  EXPECT_EQ(DoorState.Drop.bytes[1317], 30);
  EXPECT_EQ(DoorState.Drop.bytes[1318], 0xAA);
  EXPECT_EQ(DoorState.Drop.bytes[1703], 0xAA);
}

TEST_F(HostFileTest, AFileAnotherProcessHoldsIsTreatedAsAbsent) {
  MakeNodeFiles(0);
  for (short type : {F_RDLCK, F_WRLCK}) {
    int fd = LockFile("PCEDOOR.DA0", type);
    ASSERT_GE(fd, 0);
    ReadDropFile();
    EXPECT_FALSE(DoorState.DropFileRead) << type;
    close(fd);
  }
  ReadDropFile();
  EXPECT_TRUE(DoorState.DropFileRead);
}

// What another program that opens the file sees while the door holds it.
uint16_t OtherOpen(const String255& path, uint8_t mode) {
  char dosPath[256];
  path.CopyTo(dosPath, sizeof dosPath);
  PcHandle handle = 0;
  uint16_t error = PcFileOpen(dosPath, mode, &handle);
  if (error == 0) PcFileClose(handle);
  return error;
}

TEST_F(HostFileTest, StartUpOpensLetOthersReadButNotWrite) {
  MakeNodeFiles(0);
  RecordFile held;
  String255 path = NodeFilePath(kDropFileStem);
  SetShareMode(true, false);
  ASSERT_TRUE(OpenRecordFile(held, path, kDropFileRecordSize));
  EXPECT_EQ(OtherOpen(path, PcOpenMode::ReadOnly | PcOpenMode::DenyNone), 0);
  EXPECT_EQ(OtherOpen(path, PcOpenMode::ReadWrite | PcOpenMode::DenyNone), 32);
  EXPECT_EQ(OtherOpen(path, PcOpenMode::ReadWrite | PcOpenMode::DenyWrite), 32);
  held.TryClose();
}

TEST_F(HostFileTest, TheWriteBackOpenTakesTheFileExclusively) {
  MakeNodeFiles(0);
  RecordFile held;
  String255 path = NodeFilePath(kDropFileStem);
  SetShareMode(false, false);
  ASSERT_TRUE(OpenRecordFile(held, path, kDropFileRecordSize));
  EXPECT_EQ(OtherOpen(path, PcOpenMode::ReadOnly | PcOpenMode::DenyNone), 32);
  RecordFile second;
  SetShareMode(true, false);
  EXPECT_FALSE(OpenRecordFile(second, path, kDropFileRecordSize));
  held.TryClose();
  EXPECT_TRUE(OpenRecordFile(second, path, kDropFileRecordSize));
  second.TryClose();
}

class WriteBackTest : public HostFileTest {
 protected:
  // Reads the files as DoorInit would, lets `minutes` pass, and runs the exit handler.
  void RunDoor(int startHour, int startMinute, int endHour, int endMinute, int endDay = 2) {
    PcHostSetClock(1996, 3, 2, startHour, startMinute, 0);
    ReadDropFile();
    ReadNodeConfig();
    PcHostSetClock(1996, 3, endDay, endHour, endMinute, 30);
    ExitHandler();
  }
  std::string Drop() { return dir.Read("PCEDOOR.DA0"); }
};

TEST_F(WriteBackTest, StoresTheTimeLeftAndKeepsEveryOtherByte) {
  MakeNodeFiles(0, {"--time-left", "60", "--user-name", "KEEP"});
  std::string before = Drop();
  before[1500] = '\x5A';  // a byte the door does not know
  dir.Write("PCEDOOR.DA0", before);
  std::string config = dir.Read("EXPRESS.CF0");
  RunDoor(10, 0, 10, 25);
  std::string after = Drop();
  EXPECT_EQ(I16At(after, 1317), 35);
  after[1317] = before[1317];
  after[1318] = before[1318];
  EXPECT_EQ(after, before);
  EXPECT_EQ(dir.Read("EXPRESS.CF0"), config);
  EXPECT_EQ(FileMode(), kDefaultFileMode);
}

TEST_F(WriteBackTest, WithoutTimeTrackingTheTimeLeftStays) {
  MakeNodeFiles(0, {"--time-left", "60"});
  PcHostSetClock(1996, 3, 2, 10, 0, 0);
  ReadDropFile();
  DoorState.TrackTime = false;
  PcHostSetClock(1996, 3, 2, 11, 0, 0);
  ExitHandler();
  EXPECT_EQ(I16At(Drop(), 1317), 60);
}

TEST_F(WriteBackTest, AShortDropFileIsWrittenBackWhole) {
  MakeNodeFiles(0, {"--time-left", "10"});
  door_run::Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--size", "1320"});
  RunDoor(10, 0, 10, 1);
  std::string after = Drop();
  ASSERT_EQ(after.size(), 1704u);
  EXPECT_EQ(I16At(after, 1317), 9);
  EXPECT_EQ(after.substr(1320), std::string(1704 - 1320, '\0'));
}

TEST_F(WriteBackTest, AFileHeldAtExitIsSkippedSilently) {
  MakeNodeFiles(0, {"--time-left", "60"});
  PcHostSetClock(1996, 3, 2, 10, 0, 0);
  ReadDropFile();
  int fd = LockFile("PCEDOOR.DA0", F_RDLCK);
  ASSERT_GE(fd, 0);
  PcHostSetClock(1996, 3, 2, 10, 30, 0);
  ExitHandler();
  close(fd);
  EXPECT_EQ(I16At(Drop(), 1317), 60);
  EXPECT_EQ(I16At(std::string(reinterpret_cast<char*>(DoorState.Drop.bytes), 1704), 1317), 30);
}

TEST_F(WriteBackTest, ARunAcrossMidnightCountsTheMinutesPastIt) {
  MakeNodeFiles(0, {"--time-left", "60"});
  RunDoor(22, 50, 0, 10, 3);
  EXPECT_EQ(I16At(Drop(), 1317), -20);
}

}  // namespace
