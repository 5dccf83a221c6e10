// The exit handler's screen restore and share mode, and the local-or-remote decision of
// DoorInit with the serial layer's null driver.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "door/door_init.h"
#include "door/exit_handler.h"
#include "door/host_files.h"
#include "door_fixture.h"
#include "pc/console.h"
#include "pc/host/machine/machine.h"

namespace {

void EarlierExitProcedure() {}

// A complete exit handler leaves the procedure it replaced next in the chain, nothing of
// its own.
TEST_F(DoorTest, ExitRestoresTheVideoModeAndTheTextAttribute) {
  DoorState.SavedVideoMode = PcVideoMode();
  DoorState.SavedTextAttr = 0x1E;
  DoorState.SavedExitProc = EarlierExitProcedure;
  PcSetVideoMode(1);
  PcConsoleSetAttr(0x4F);
  SetShareMode(false, false);
  ExitHandler();
  EXPECT_EQ(PcVideoMode(), DoorState.SavedVideoMode);
  EXPECT_EQ(PcConsoleAttr(), 0x1E);
  EXPECT_EQ(FileMode(), 0x02);
  EXPECT_EQ(CurrentExitProc(), EarlierExitProcedure);
  SetExitProc(nullptr);
}

TEST_F(DoorTest, MissingHostFilesLeaveALocalRunWithoutCarrierCheckAndDefaultColours) {
  DoorInit();
  EXPECT_TRUE(DoorState.LocalMode);
  EXPECT_FALSE(DoorState.CarrierCheck);
  EXPECT_EQ(DoorState.Port, nullptr);
  EXPECT_EQ(DoorState.Config.bytes[1920], 7);  // ESC [0;37m
  EXPECT_EQ(DoorState.Config.bytes[1921], 0x1B);
  SetExitProc(nullptr);
}

// No UART answers at COM2's address in a machine without COM2: PortOpen fails with 8906.
TEST_F(DoorTest, ACallerOnLineMeetsThePortLayersOpenFailure) {
  MakeNodeFiles(0, {"--local-logon", "0", "--com-port", "2"});
  HostMachineConfig config = HostTestMachineConfig();
  config.com[1].type = HostUartType::None;
  HostMachineReset(config);
  EXPECT_EXIT(DoorInit(), ::testing::ExitedWithCode(8906 % 256), "");
  PcHostMachineReset();
}

// While the door holds a host file, what another Linux program's locks meet.
TEST_F(DoorTest, AnotherProgramsLocksAgainstTheDoorsOpens) {
  MakeNodeFiles(0);
  SetBbsDirFromEnvironment();
  const std::string path = dir.path() + "/PCEDOOR.DA0";
  auto fcntlLock = [&](short type) {
    int fd = open(path.c_str(), O_RDWR);
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    bool taken = fcntl(fd, F_OFD_SETLK, &lock) == 0;
    close(fd);
    return taken;
  };
  auto flockLock = [&](int operation) {
    int fd = open(path.c_str(), O_RDWR);
    bool taken = flock(fd, operation | LOCK_NB) == 0;
    close(fd);
    return taken;
  };
  RecordFile held;
  SetShareMode(true, false);  // start-up: others may read
  ASSERT_TRUE(OpenRecordFile(held, NodeFilePath(kDropFileStem), kDropFileRecordSize));
  EXPECT_TRUE(fcntlLock(F_RDLCK));
  EXPECT_FALSE(fcntlLock(F_WRLCK));
  EXPECT_TRUE(flockLock(LOCK_SH));
  EXPECT_FALSE(flockLock(LOCK_EX));
  held.TryClose();
  SetShareMode(false, false);  // write-back: nobody else
  ASSERT_TRUE(OpenRecordFile(held, NodeFilePath(kDropFileStem), kDropFileRecordSize));
  EXPECT_FALSE(fcntlLock(F_WRLCK));
  EXPECT_FALSE(flockLock(LOCK_SH));
  EXPECT_FALSE(flockLock(LOCK_EX));
  held.TryClose();
  EXPECT_TRUE(fcntlLock(F_WRLCK));
  EXPECT_TRUE(flockLock(LOCK_EX));
}

}  // namespace
