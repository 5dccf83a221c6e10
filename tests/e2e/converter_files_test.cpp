// Which files a run touches, by which names: the 79-character limit on both paths, the
// BBS directory left empty, a log that cannot be deleted, and the start failures' messages
// for long paths.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter_e2e.h"

namespace {

using namespace converter_e2e;

const std::string kLine = "z  5000 19200 bps 1678 cps   0 errors     0 1024 C:\\UP\\A.ZIP -1";
const std::string kLog = CrLfLines({kLine});
const std::string kRecord = Record(1, "C:\\UP\\A.ZIP", "A.ZIP", 1678, 5000, 0);

// DOS takes paths of up to 79 characters. A longer DSZLOG names no file, not the file of its
// first 79 characters: the run ends as for a missing log and that file stays.
TEST(PathLimitTest, LogPathOver79CharactersNamesNoFile) {
  TempDir dir;
  const std::string name(79, 'L');
  dir.Write(name, kLog);
  for (const std::string& tail : {std::string("X"), std::string(".dat.DSZ1.LOG")}) {
    ProgramRun run = RunProgram(dir, {"1", "z", "Z"}, {{"DSZLOG", name + tail}});
    EXPECT_EQ(run.exitLevel, 253) << tail << ": " << run.err;
    EXPECT_EQ(run.screen.RowText(5).rfind(Screen("  \xFE File NOT found: LLLL"), 0), 0u) << tail;
    EXPECT_EQ(dir.Read(name), kLog) << tail;
    EXPECT_FALSE(dir.Exists("PCETRANS.1")) << tail;
  }

  ProgramRun run = RunProgram(dir, {"1", "z", "Z"}, {{"DSZLOG", name}});
  EXPECT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_EQ(dir.Read("PCETRANS.1"), kRecord);
  EXPECT_FALSE(dir.Exists(name)) << "a log of 79 characters is read and deleted";
}

// The record file's path is held to the same limit: a long BBS directory with the node
// number's characters behind the 79th cannot be created, and no shorter name is made.
TEST(PathLimitTest, RecordFilePathOver79CharactersCannotBeCreated) {
  TempDir dir;
  const std::string bbs(68, 'B');  // 68 + "\" + "PCETRANS.1" is 79
  dir.Write(bbs + "/keep", "");
  dir.Write("DSZ1.LOG", kLog);
  ProgramRun run = RunProgram(dir, {"12", "z", "Z"}, {{"DSZLOG", "DSZ1.LOG"}, {"PCEXPRESS", bbs}});
  EXPECT_EQ(run.exitLevel, 252) << run.err;
  EXPECT_FALSE(dir.Exists(bbs + "/PCETRANS.1"));
  EXPECT_FALSE(dir.Exists(bbs + "/PCETRANS.12"));
  EXPECT_EQ(dir.Read("DSZ1.LOG"), kLog);

  run = RunProgram(dir, {"1", "z", "Z"}, {{"DSZLOG", "DSZ1.LOG"}, {"PCEXPRESS", bbs}});
  EXPECT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_EQ(dir.Read(bbs + "/PCETRANS.1"), kRecord);
  EXPECT_FALSE(dir.Exists("DSZ1.LOG"));
}

// PCEXPRESS set but empty: the record file lies in the current directory.
TEST(PathLimitTest, EmptyBbsDirectoryMeansTheCurrentDirectory) {
  TempDir dir;
  dir.Write("DSZ1.LOG", kLog);
  ProgramRun run = RunProgram(dir, {"3", "z", "Z"}, {{"DSZLOG", "DSZ1.LOG"}, {"PCEXPRESS", ""}});
  EXPECT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_EQ(dir.Read("PCETRANS.3"), kRecord);
}

// A read-only log can be read but not deleted: no word about it, the box as always.
TEST(LogDeletionTest, ReadOnlyLogStaysWithoutAMessage) {
  TempDir dir;
  dir.Write("DSZ1.LOG", kLog);
  ASSERT_EQ(chmod((dir.path() + "/DSZ1.LOG").c_str(), 0444), 0);
  ProgramRun run = RunProgram(dir, {"1", "z", "Z"}, {{"DSZLOG", "DSZ1.LOG"}});
  EXPECT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_EQ(dir.Read("DSZ1.LOG"), kLog);
  EXPECT_EQ(dir.Read("PCETRANS.1"), kRecord);
  ExpectScreenAndStdout(
      run,
      Concat(Banner(),
             {Screen("      Download   \x1F       5000 bytes    -    1678 cps    -    A.ZIP"),
              kTopFrame,
              "| Total bytes D/L:       5000 Total files D/L:     1 Average cps D/L :   1678 |",
              "| Total bytes U/L:          0 Total files U/L:     0 Average cps U/L :      0 |",
              "| Total of bytes :       5000 Errors/no good :     0 GSZ/DSZ/SUPER ZMODEM/ETC |",
              kBottomFrame}));
}

// The missing-log message names DSZLOG's whole value; a message longer than 255
// characters loses its end, the "!" first.
TEST(StartMessageTest, MissingLogMessageShowsTheWholeValueUpTo255Characters) {
  const struct {
    size_t length;
    bool exclamation;
  } cases[] = {{100, true}, {234, true}, {240, false}};
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("PCETRANS.1", "old");
    const std::string path(c.length, 'p');
    ProgramRun run = RunProgram(dir, {"1", "z", "Z"}, {{"DSZLOG", path}});
    EXPECT_EQ(run.exitLevel, 253) << c.length << ": " << run.err;
    // Banner, then the message from row 5 on, 80 characters a row.
    std::string message = "  \xFE File NOT found: " + path + "!";
    message = message.substr(0, 255);
    ASSERT_EQ(message.back() == '!', c.exclamation);
    std::string shown;
    for (int row = 5; row <= 8; ++row) {
      std::string cells = run.screen.rows.at(row - 1);
      shown += cells;
    }
    std::string expected = Screen(message);
    EXPECT_EQ(shown.substr(0, expected.size()), expected) << c.length;
    EXPECT_EQ(shown.find_first_not_of(' ', expected.size()), std::string::npos) << c.length;
    EXPECT_EQ(dir.Read("PCETRANS.1"), "old");
  }
}

}  // namespace
