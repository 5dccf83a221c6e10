// Runs that stop early or fail where only Linux can make the fault (a FIFO, a device, a
// read-only file, a full disk, a read error): the start failures with their exit levels, a
// log that cannot be deleted or read, and a record file that cannot be written. The start
// failures both platforms can meet are cases of the catalogue (tests/e2e/catalogue.json).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "converter_e2e.h"

namespace {

using namespace converter_e2e;

const std::string kLog = CrLfLines({
    LogLine("z", "5000", "19200", "1678", "C:\\UPLOAD\\FILE.ZIP"),
    LogLine("Z", "15211", "19200", "1152", "C:\\DL\\NEWS.TXT"),
});
const std::string kRecords = Record(1, "C:\\UPLOAD\\FILE.ZIP", "FILE.ZIP", 1678, 5000, 0) +
                             Record(0, "C:\\DL\\NEWS.TXT", "NEWS.TXT", 1152, 15211, 0);
const std::string kOldRecords(102, 'R');

const std::string kRunErrorHeading = "  VEZIrU has intercepted a run-time error!";

bool ScreenShows(const ProgramRun& run, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (run.screen.RowText(row).find(text) != std::string::npos) return true;
  return false;
}

// Only a regular file is a log: a device, FIFO or socket is not opened (nothing waits on
// a FIFO without a writer or reads an endless device), so the run ends as for a log that
// is not there and leaves the thing in place. As root, a null device of the run's own
// stands for /dev/null, so that a faulty build cannot remove the system's.
TEST(StartFailureTest, NonFileAsLogEndsWith253AndIsLeftInPlace) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir.path() + "/FIFO.LOG").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/proc/self/fd/0", (dir.path() + "/STDIN.LOG").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", (dir.path() + "/NULL.LOG").c_str()), 0);
  std::vector<std::string> logs = {"/dev/zero", "FIFO.LOG", "STDIN.LOG", "NULL.LOG"};
  if (geteuid() == 0) {
    ASSERT_EQ(mknod((dir.path() + "/DEVNULL").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    logs.push_back(dir.path() + "/DEVNULL");
  }
  for (const std::string& log : logs) {
    SCOPED_TRACE(log);
    dir.Write("PCETRANS.1", kOldRecords);
    ProgramRun run = RunProgram(dir, {"1", "z", "Z"}, {{"DSZLOG", log}}, "", 10);
    EXPECT_EQ(run.exitLevel, 253) << run.err;
    EXPECT_EQ(run.screen.RowText(5), Screen("  \xFE File NOT found: " + log + "!"));
    EXPECT_EQ(dir.Read("PCETRANS.1"), kOldRecords);
  }
  struct stat info;
  ASSERT_EQ(lstat((dir.path() + "/FIFO.LOG").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_TRUE(dir.Exists("STDIN.LOG"));
  EXPECT_TRUE(dir.Exists("NULL.LOG"));
  if (geteuid() == 0) {
    ASSERT_EQ(lstat((dir.path() + "/DEVNULL").c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
  }
}

// A record file that is a FIFO is not created over: the run ends as for one that cannot be
// created, without waiting, and keeps the log.
TEST(StartFailureTest, FifoAsRecordFileEndsWith252) {
  TempDir dir;
  dir.Write("DSZ1.LOG", kLog);
  ASSERT_EQ(mkfifo((dir.path() + "/PCETRANS.1").c_str(), 0644), 0);
  ProgramRun run = RunProgram(dir, {"1", "z", "Z"}, {{"DSZLOG", "DSZ1.LOG"}}, "", 10);
  EXPECT_EQ(run.exitLevel, 252) << run.err;
  EXPECT_EQ(dir.Read("DSZ1.LOG"), kLog);
  struct stat info;
  ASSERT_EQ(lstat((dir.path() + "/PCETRANS.1").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A log name that DOS cannot hold (a wildcard, a control character) names no file, even
// where Linux has one of that name; the file is left alone.
TEST(StartFailureTest, LogNameDosCannotHoldEndsWith253) {
  for (const char* name : {"DSZ?.LOG", "DSZ*.LOG", "DSZ\x1B.LOG"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    dir.Write(name, kLog);
    ProgramRun run = RunProgram(dir, {"1", "z", "Z"}, {{"DSZLOG", name}}, "", 10);
    EXPECT_EQ(run.exitLevel, 253) << run.err;
    EXPECT_EQ(dir.Read(name), kLog);
  }
}

TEST(StartFailureTest, ReadOnlyRecordFileEndsWith252AndKeepsTheLog) {
  TempDir dir;
  dir.Write("DSZ1.LOG", kLog);
  dir.Write("BBS/PCETRANS.7", kOldRecords);
  ASSERT_EQ(chmod((dir.path() + "/BBS/PCETRANS.7").c_str(), 0444), 0);
  ProgramRun run = RunProgram(dir, {"7", "z", "Z"},
                              {{"DSZLOG", "DSZ1.LOG"}, {"PCEXPRESS", dir.path() + "/BBS"}});
  EXPECT_EQ(run.exitLevel, 252) << run.err;
  ExpectScreenAndStdout(
      run, Concat(Banner(), {Screen("  \xFE Cannot open or create file PCETRANS.7!"), ""}));
  EXPECT_EQ(dir.Read("DSZ1.LOG"), kLog);
  EXPECT_EQ(dir.Read("BBS/PCETRANS.7"), kOldRecords);
}

// A log in a read-only directory stays; the run is complete all the same.
TEST(EndOfRunTest, LogThatCannotBeDeletedIsLeftSilently) {
  TempDir dir;
  dir.Write("LOGS/DSZ1.LOG", kLog);
  ASSERT_EQ(chmod((dir.path() + "/LOGS").c_str(), 0555), 0);
  ProgramRun run = RunProgram(dir, {"1", "z", "Z"}, {{"DSZLOG", "LOGS\\DSZ1.LOG"}});
  EXPECT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_EQ(dir.Read("PCETRANS.1"), kRecords);
  EXPECT_EQ(dir.Read("LOGS/DSZ1.LOG"), kLog);
  EXPECT_EQ(run.screen.RowText(7), kTopFrame);
  EXPECT_EQ(run.screen.RowText(11), kBottomFrame);
  EXPECT_EQ(run.screen.RowText(12), "");
  EXPECT_EQ(run.err, "");
}

// A read error on the log: the door's run-time error report, then the error's number as
// exit level (access denied here) without the run time's own message; the log stays and
// the record file holds what was written before.
TEST(RunTimeErrorTest, LogReadErrorIsReportedAndEndsWithItsNumber) {
  TempDir dir;
  dir.Write("PCETRANS.1", kOldRecords);
  ProgramRun run = RunProgram(dir, {"1", "z", "Z"}, {{"DSZLOG", "/proc/self/mem"}});
  EXPECT_EQ(run.exitLevel, 5) << run.err;
  EXPECT_TRUE(ScreenShows(run, kRunErrorHeading)) << run.out;
  EXPECT_TRUE(ScreenShows(run, "  DOS ERROR: File access denied")) << run.out;
  EXPECT_EQ(run.out.find("Run-time error"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("DSZLOG-CONVERTER FOR PCEXPRESS"), std::string::npos);
  EXPECT_EQ(dir.Read("PCETRANS.1"), "");
  EXPECT_FALSE(ScreenShows(run, "Total of bytes"));
}

// The record file on a full disk: the first write fails whole, the report follows and the
// run ends with 101, so that a transfer batch can tell it from a complete run.
TEST(RunTimeErrorTest, FullDiskIsReportedAndKeepsTheLog) {
  TempDir dir;
  dir.Write("DSZ1.LOG", kLog);
  ASSERT_EQ(symlink("/dev/full", (dir.path() + "/PCETRANS.1").c_str()), 0);
  ProgramRun run = RunProgram(dir, {"1", "z", "Z"}, {{"DSZLOG", "DSZ1.LOG"}});
  EXPECT_EQ(run.exitLevel, 101) << run.err;
  EXPECT_EQ(run.out.find("Run-time error"), std::string::npos) << run.out;
  EXPECT_TRUE(ScreenShows(run, kRunErrorHeading)) << run.out;
  EXPECT_TRUE(ScreenShows(run, "I/O ERROR: Disk write error")) << run.out;
  EXPECT_NE(run.out.find(Screen("      Download   \x1F       5000 bytes")), std::string::npos);
  EXPECT_EQ(run.out.find("NEWS.TXT"), std::string::npos);
  EXPECT_EQ(run.out.find("Total of bytes"), std::string::npos);
  EXPECT_EQ(dir.Read("DSZ1.LOG"), kLog);
}

// A file-size limit stops a write part-way: the file keeps whole records only.
TEST(RunTimeErrorTest, WriteStoppedPartWayLeavesWholeRecordsOnly) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 8; ++i) {
    lines.push_back(LogLine("z", std::to_string(i * 100), "19200", "1678",
                            "C:\\UP\\FILE" + std::to_string(i) + ".ZIP"));
  }
  std::string log = CrLfLines(lines);
  TempDir dir;
  dir.Write("DSZ1.LOG", log);
  // 512 bytes: five records fit, the sixth stops after two bytes.
  ProgramRun run = RunProgram(dir, {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$PROGRAM\" 1 z Z"},
                              {{"DSZLOG", "DSZ1.LOG"}, {"PROGRAM", DefaultProgram()}}, "/bin/sh");
  EXPECT_EQ(run.exitLevel, 101) << run.err;
  std::string records;
  for (int i = 1; i <= 5; ++i) {
    records += Record(1, "C:\\UP\\FILE" + std::to_string(i) + ".ZIP",
                      "FILE" + std::to_string(i) + ".ZIP", 1678, i * 100, 0);
  }
  EXPECT_EQ(dir.Read("PCETRANS.1"), records);
  // The screen dump cannot be written under the limit either; stdout is a pipe.
  EXPECT_NE(run.out.find(kRunErrorHeading), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("I/O ERROR: Disk write error"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("FILE6.ZIP"), std::string::npos);  // its report line came first
  EXPECT_EQ(run.out.find("FILE7.ZIP"), std::string::npos);
  EXPECT_EQ(dir.Read("DSZ1.LOG"), log);
}

}  // namespace
