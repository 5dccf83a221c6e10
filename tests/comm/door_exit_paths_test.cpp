// However a remote run ends, the UART's registers, the controllers' masks and the port's
// vector are as the program found them: the door's port shut-down and the layer's exit step
// on the real driver and models, each exit path in a child process.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>

#include "door/door_init.h"
#include "door/door_state.h"
#include "door/print.h"
#include "door_run.h"
#include "pc/host/dos/process.h"
#include "runtime/halt.h"
#include "uart_rig.h"

namespace {

using namespace uart_rig;

constexpr uint8_t kCom1Vector = 0x0C;

struct MachineState {
  std::vector<uint8_t> uart;
  uint8_t firstMask, secondMask;
  PcVector vector;
};

Rig* rig = nullptr;
Port* com1 = nullptr;
MachineState atStart;

MachineState Now() {
  return {Rig::UartState(*com1), rig->pics.first.Mask(), rig->pics.second.Mask(),
          PcGetVector(kCom1Vector)};
}

// The first exit procedure installed, so the last to run: after the door's exit handler
// and the serial layer's exit step.
void CheckState() {
  const MachineState now = Now();
  const bool same = now.uart == atStart.uart && now.firstMask == atStart.firstMask &&
                    now.secondMask == atStart.secondMask && now.vector == atStart.vector;
  fprintf(stderr, same ? "as at start\n" : "changed\n");
}

enum class Path { Normal, Level, CarrierLost, RunTimeError, HaltInsideExitHandler };

// An exit procedure installed after DoorInit's, so it runs first; it halts as if the door's
// exit handler had stopped at its start (its write-back failing), so that only the layer's
// exit step closes the port.
void HaltFirst() {
  SetExitProc(DoorState.SavedExitProc);
  Halt(7);
}

// With `check` installed as the first exit procedure (the last to run), the door started
// on the host files of `bbsDir`, which say a caller is on COM1.
void StartDoor(const std::string& bbsDir, ExitProcedure check) {
  SetExitProc(check);
  StartDoorModules();
  setenv("PCEXPRESS", bbsDir.c_str(), 1);
  const char* argv[] = {"C:\\DOORS\\VORTALIX.EXE"};
  PcHostSetArgs(1, argv);
  DoorState = DoorStateRecord{};
  DoorInit();
}

[[noreturn]] void RunRemote(const std::string& bbsDir, Path path) {
  Rig machine;
  rig = &machine;
  com1 =
      &machine.AddUart(kCom1, 4, HostUartType::U16550A, "0s dcd 1\n0s dsr 1\n0s cts 1\n1s dcd 0\n");
  atStart = Now();
  StartDoor(bbsDir, CheckState);
  PrintLine(ShortString<20>("HELLO"));
  machine.RunFor(10000000);
  switch (path) {
    case Path::Normal:
      Halt(0);
    case Path::Level:
      Halt(2);
    case Path::CarrierLost:
      machine.RunFor(1000000000);
      PrintLine(ShortString<20>("NOBODY THERE"));
      break;
    case Path::RunTimeError:
      RunError(2);
    case Path::HaltInsideExitHandler:
      SetExitProc(HaltFirst);
      Halt(0);
  }
  Halt(250);
}

TEST(DoorExitPaths, EveryWayOutLeavesTheUartMasksAndVectorAsFound) {
  TempDir dir;
  door_run::MakeNodeFiles(dir, 0, door_run::kRemoteCaller);
  struct Case {
    Path path;
    int level;
  } cases[] = {
      {Path::Normal, 0},
      {Path::Level, 2},
      {Path::CarrierLost, 99},
      {Path::RunTimeError, 2},  // reported by the door, ending with its number
      {Path::HaltInsideExitHandler, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(RunRemote(dir.path(), c.path), ::testing::ExitedWithCode(c.level), "as at start")
        << static_cast<int>(c.path);
  }
}

}  // namespace

namespace {

constexpr int kLines = 20;
const ShortString<40> kReportLine("A REPORT LINE OF FORTY CHARACTERS, FULL.");

// The last exit procedure to run: whether the caller received every line.
void CheckAllSent() {
  std::string expected;
  for (int i = 0; i < kLines; ++i) expected += std::string(kReportLine.Data(), 40) + "\r\n";
  fprintf(stderr, com1->capture.bytes == expected ? "all sent\n" : "cut off at %zu\n",
          com1->capture.bytes.size());
}

// At 2400 bps the 840 bytes printed take 3.5 s: they are still queued when the run ends.
// The host files then cannot be written back (a file-size limit stands for a full disk),
// which ends the door's exit handler with run-time error 101 before its port shut-down.
[[noreturn]] void RunWithFailingWriteBack(const std::string& bbsDir) {
  Rig machine;
  rig = &machine;
  com1 = &machine.AddUart(kCom1, 4, HostUartType::U16550A, "0s dcd 1\n0s dsr 1\n0s cts 1\n", 2400);
  StartDoor(bbsDir, CheckAllSent);
  for (int i = 0; i < kLines; ++i) PrintLine(kReportLine);
  signal(SIGXFSZ, SIG_IGN);
  const struct rlimit limit = {1000, 1000};
  setrlimit(RLIMIT_FSIZE, &limit);
  Halt(0);
}

TEST(DoorExitPaths, AHostFileThatCannotBeWrittenBackStillLetsTheQueuedOutputLeave) {
  TempDir dir;
  door_run::MakeNodeFiles(dir, 0, door_run::kRemoteCaller);
  EXPECT_EXIT(RunWithFailingWriteBack(dir.path()), ::testing::ExitedWithCode(101), "all sent");
}

}  // namespace
