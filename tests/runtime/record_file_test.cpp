#include "runtime/record_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "pc/dos_files.h"
#include "runtime/file_mode.h"
#include "runtime/text_file.h"
#include "scratch_dir.h"

namespace {

constexpr uint16_t kRecordSize = 102;

std::string Record(char fill) {
  return std::string(kRecordSize, fill);
}

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.Ok()); }

  RecordFile Named(const char* path) {
    RecordFile file;
    file.Assign(String255(path));
    return file;
  }

  ScratchDir dir_;
};

TEST_F(RecordFileTest, WriteSeekReadAndOverwrite) {
  RecordFile file = Named("PCETRANS.1");
  ASSERT_EQ(file.TryCreate(kRecordSize), 0);
  EXPECT_TRUE(file.IsOpen());
  for (char fill : {'a', 'b', 'c'}) EXPECT_EQ(file.TryWrite(Record(fill).data()), 0);
  EXPECT_EQ(file.TryClose(), 0);
  EXPECT_EQ(ReadBytes("PCETRANS.1"), Record('a') + Record('b') + Record('c'));

  ASSERT_EQ(file.TryOpen(kRecordSize), 0);
  std::string record(kRecordSize, '?');
  EXPECT_EQ(file.TrySeek(1), 0);
  EXPECT_EQ(file.TryRead(&record[0]), 0);
  EXPECT_EQ(record, Record('b'));
  EXPECT_EQ(file.TryRead(&record[0]), 0);
  EXPECT_EQ(record, Record('c'));
  EXPECT_EQ(file.TryRead(&record[0]), IoError::ReadPastEnd);
  EXPECT_EQ(file.TrySeek(1), 0);
  EXPECT_EQ(file.TryWrite(Record('B').data()), 0);
  EXPECT_EQ(file.TrySeek(3), 0);
  EXPECT_EQ(file.TryWrite(Record('d').data()), 0);
  EXPECT_EQ(file.TryClose(), 0);
  EXPECT_EQ(ReadBytes("PCETRANS.1"), Record('a') + Record('B') + Record('c') + Record('d'));
}

TEST_F(RecordFileTest, ShortReadGives100AndKeepsTheBytesRead) {
  WriteBytes("SHORT.DAT", "12345678AB");
  RecordFile file = Named("SHORT.DAT");
  ASSERT_EQ(file.TryOpen(4), 0);
  char record[4];
  EXPECT_EQ(file.TryRead(record), 0);
  EXPECT_EQ(file.TryRead(record), 0);
  EXPECT_EQ(file.TryRead(record), IoError::ReadPastEnd);
  EXPECT_EQ(std::string(record, 2), "AB");
  EXPECT_EQ(file.TryClose(), 0);
}

TEST_F(RecordFileTest, CreateEmptiesAnExistingFile) {
  WriteBytes("PCETRANS.2", "old contents");
  RecordFile file = Named("PCETRANS.2");
  ASSERT_EQ(file.TryCreate(kRecordSize), 0);
  EXPECT_EQ(file.TryClose(), 0);
  EXPECT_EQ(ReadBytes("PCETRANS.2"), "");
}

TEST_F(RecordFileTest, OperationsOnAClosedFileGive103) {
  RecordFile file = Named("NEVER.DAT");
  char record[kRecordSize] = {};
  EXPECT_EQ(file.TryRead(record), IoError::NotOpen);
  EXPECT_EQ(file.TryWrite(record), IoError::NotOpen);
  EXPECT_EQ(file.TrySeek(0), IoError::NotOpen);
  EXPECT_EQ(file.TryClose(), IoError::NotOpen);
  ASSERT_EQ(file.TryCreate(kRecordSize), 0);
  EXPECT_EQ(file.TryClose(), 0);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.TryClose(), IoError::NotOpen);
  EXPECT_EQ(file.TryWrite(record), IoError::NotOpen);
}

TEST_F(RecordFileTest, OpenOfAMissingFileGivesTheDosError) {
  RecordFile file = Named("MISSING.DAT");
  EXPECT_EQ(file.TryOpen(kRecordSize), PcDosError::FileNotFound);
  EXPECT_FALSE(file.IsOpen());
  RecordFile inMissingDir = Named("NODIR/MISSING.DAT");
  EXPECT_EQ(inMissingDir.TryOpen(kRecordSize), PcDosError::PathNotFound);
}

// Open uses the process's file mode: with read-only access a write fails and changes nothing.
TEST_F(RecordFileTest, OpenUsesTheFileMode) {
  WriteBytes("MODE.DAT", Record('a'));
  SetFileMode(PcOpenMode::ReadOnly | PcOpenMode::DenyNone);
  RecordFile file = Named("MODE.DAT");
  uint16_t opened = file.TryOpen(kRecordSize);
  uint16_t written = file.TryWrite(Record('b').data());
  SetFileMode(kDefaultFileMode);
  ASSERT_EQ(opened, 0);
  EXPECT_NE(written, 0);
  EXPECT_EQ(file.TryClose(), 0);
  EXPECT_EQ(ReadBytes("MODE.DAT"), Record('a'));
}

// A path of 79 characters is used whole.
TEST_F(RecordFileTest, PathOf79CharactersIsUsedWhole) {
  const std::string name(kPathLimit, 'N');
  RecordFile file = Named(name.c_str());
  ASSERT_EQ(file.TryCreate(kRecordSize), 0);
  EXPECT_EQ(file.TryClose(), 0);
  EXPECT_TRUE(FileExists(String255(name.c_str())));
  EXPECT_EQ(TryDeleteFile(String255(name.c_str())), 0);
  EXPECT_NE(access(name.c_str(), F_OK), 0);
}

// A longer path names no file, not the file of its first 79 characters: every call fails
// with 3 (path not found) and that file stays as it is.
TEST_F(RecordFileTest, LongerPathNamesNoFile) {
  const std::string name(kPathLimit, 'N');
  for (size_t extra : {1, 4, 255 - 79}) {
    WriteBytes(name.c_str(), "keep");
    const String255 longPath((name + std::string(extra, 'T')).c_str());
    RecordFile file;
    file.Assign(longPath);
    EXPECT_EQ(file.TryOpen(kRecordSize), PcDosError::PathNotFound) << extra;
    EXPECT_EQ(file.TryCreate(kRecordSize), PcDosError::PathNotFound) << extra;
    EXPECT_FALSE(file.IsOpen());
    TextFile text;
    text.Assign(longPath);
    EXPECT_EQ(text.TryOpenRead(), PcDosError::PathNotFound) << extra;
    EXPECT_FALSE(FileExists(longPath)) << extra;
    EXPECT_EQ(TryDeleteFile(longPath), PcDosError::PathNotFound) << extra;
    EXPECT_EQ(ReadBytes(name.c_str()), "keep") << extra;
  }
}

TEST_F(RecordFileTest, DeleteAndExistence) {
  WriteBytes("DSZLOG.TXT", "x");
  EXPECT_TRUE(FileExists(String255("DSZLOG.TXT")));
  EXPECT_EQ(TryDeleteFile(String255("DSZLOG.TXT")), 0);
  EXPECT_FALSE(FileExists(String255("DSZLOG.TXT")));
  EXPECT_EQ(TryDeleteFile(String255("DSZLOG.TXT")), PcDosError::FileNotFound);
}

// A full disk lets only part of a record reach the file: the write gives 101 and the file
// is cut back, so it holds whole records only. The child's file size limit of 250 bytes
// stands for the full disk; it cuts the third record after 46 bytes. The child ends with
// the result of the failing write, or with the number of the write that wrongly succeeded.
[[noreturn]] void WriteUntilTheDiskIsFull() {
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit;
  limit.rlim_cur = 250;
  limit.rlim_max = 250;
  setrlimit(RLIMIT_FSIZE, &limit);
  RecordFile file;
  file.Assign(String255("PCETRANS.1"));
  int result = file.TryCreate(kRecordSize);
  if (result == 0) result = file.TryWrite(Record('a').data()) != 0 ? 1 : 0;
  if (result == 0) result = file.TryWrite(Record('b').data()) != 0 ? 2 : 0;
  if (result == 0) result = file.TryWrite(Record('c').data());
  // The next write starts again at the end of the last whole record, and fails again.
  if (result == IoError::DiskWrite) result = file.TryWrite(Record('d').data());
  file.TryClose();
  _exit(result);
}

TEST_F(RecordFileTest, PartialWriteIsTakenBack) {
  EXPECT_EXIT(WriteUntilTheDiskIsFull(), ::testing::ExitedWithCode(IoError::DiskWrite), "");
  EXPECT_EQ(ReadBytes("PCETRANS.1"), Record('a') + Record('b'));
}

// When the cut itself fails (a device that cannot be truncated) the write still gives 101.
TEST_F(RecordFileTest, WriteToAFullDeviceGives101) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  ASSERT_EQ(symlink("/dev/full", "FULL.DAT"), 0);
  RecordFile file = Named("FULL.DAT");
  ASSERT_EQ(file.TryCreate(kRecordSize), 0);
  EXPECT_EQ(file.TryWrite(Record('a').data()), IoError::DiskWrite);
  EXPECT_EQ(file.TryClose(), 0);
}

TEST_F(RecordFileTest, CheckedWriteToAFullDeviceIsRunTimeError101) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  ASSERT_EQ(symlink("/dev/full", "FULL.DAT"), 0);
  EXPECT_EXIT(
      {
        StartProgramWithOutputTo("OUT.TXT");
        RecordFile file = Named("FULL.DAT");
        file.Create(kRecordSize);
        file.Write(Record('a').data());
        _exit(1);
      },
      ::testing::ExitedWithCode(101), "");
  EXPECT_NE(ReadBytes("OUT.TXT").find("Run-time error 101."), std::string::npos);
}

struct CheckedCase {
  const char* name;
  void (*run)();
  int error;
};

void CheckedOpenOfMissingFile() {
  RecordFile file;
  file.Assign(String255("MISSING.DAT"));
  file.Open(kRecordSize);
}

void CheckedShortRead() {
  WriteBytes("SHORT.DAT", "12");
  RecordFile file;
  file.Assign(String255("SHORT.DAT"));
  file.Open(kRecordSize);
  char record[kRecordSize];
  file.Read(record);
}

void CheckedCloseOfClosedFile() {
  RecordFile file;
  file.Close();
}

const CheckedCase kCheckedCases[] = {
    {"open of a missing file", CheckedOpenOfMissingFile, 2},
    {"short read", CheckedShortRead, 100},
    {"close of a closed file", CheckedCloseOfClosedFile, 103},
};

// The checked operations end the program with the error as the run-time error number.
TEST_F(RecordFileTest, CheckedOperationsEndInARunTimeError) {
  for (const CheckedCase& c : kCheckedCases) {
    EXPECT_EXIT(
        {
          StartProgramWithOutputTo("OUT.TXT");
          c.run();
          _exit(1);
        },
        ::testing::ExitedWithCode(c.error), "")
        << c.name;
    EXPECT_NE(ReadBytes("OUT.TXT").find("Run-time error " + std::to_string(c.error) + "."),
              std::string::npos)
        << c.name;
  }
}

}  // namespace

// At DOS's largest file size a record that does not fit comes up short and is taken back:
// the file ends with its last whole record, not with a torn one above 4 GiB.
TEST_F(RecordFileTest, ARecordPastFourGibibytesIsTakenBack) {
  constexpr uint32_t kWholeRecords = 0xFFFFFFFFu / kRecordSize;  // 42107522
  constexpr off_t kFullSize = static_cast<off_t>(kWholeRecords) * kRecordSize;
  WriteBytes("HUGE.DAT", "");
  ASSERT_EQ(truncate("HUGE.DAT", kFullSize - kRecordSize), 0);
  RecordFile file = Named("HUGE.DAT");
  ASSERT_EQ(file.TryOpen(kRecordSize), 0);
  ASSERT_EQ(file.TrySeek(kWholeRecords - 1), 0);
  EXPECT_EQ(file.TryWrite(Record('z').data()), 0);
  EXPECT_EQ(file.TryWrite(Record('y').data()), IoError::DiskWrite);
  EXPECT_EQ(file.TryClose(), 0);
  struct stat info;
  ASSERT_EQ(stat("HUGE.DAT", &info), 0);
  EXPECT_EQ(info.st_size, kFullSize);
}
