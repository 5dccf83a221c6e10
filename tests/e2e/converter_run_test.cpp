// Complete runs of the converter: the banner, the record file with its name and bytes,
// the report lines and the totals box on the screen and on stdout, the log deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter_e2e.h"

namespace {

using namespace converter_e2e;

const std::string kWorkedExample =
    "z  5000 19200 bps 1678 cps   0 errors     0 1024 C:\\UPLOAD\\FILE.ZIP -1";

std::vector<std::string> TotalsBox(const std::string& up, const std::string& down,
                                   const std::string& total) {
  return {kTopFrame, up, down, total, kBottomFrame};
}

class ConverterRunTest : public ::testing::Test {
 protected:
  ProgramRun Run(const std::vector<std::string>& args, const std::string& log) {
    dir_.Write("DSZ1.LOG", log);
    return RunProgram(dir_, args, {{"DSZLOG", "DSZ1.LOG"}, {"PCEXPRESS", dir_.path()}});
  }
  TempDir dir_;
};

TEST_F(ConverterRunTest, WorkedExamplesGiveRecordsReportAndTotals) {
  std::string log = CrLfLines({
      kWorkedExample,
      "Z  15211 115200 bps 11520 cps   0 errors     0 1024 C:\\DL\\news.txt -1",
      "z  0 19200 bps 1678 cps   0 errors     0 1024 C:\\UPLOAD\\EMPTY.ZIP -1",
      "L  5000 19200 bps 1678 cps   0 errors     0 1024 C:\\UPLOAD\\BROKEN.ZIP -1",
      "z  120 19200 bps 65535 cps   0 errors     0 1024 D:/FILES/FAST.ARJ -1",
  });
  ProgramRun run = Run({"1", "z", "Z"}, log);

  EXPECT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_EQ(dir_.Read("PCETRANS.1"),
            Record(1, "C:\\UPLOAD\\FILE.ZIP", "FILE.ZIP", 1678, 5000, 0) +
                Record(0, "C:\\DL\\news.txt", "news.txt", 11520, 15211, 0) +
                Record(1, "C:\\UPLOAD\\BROKEN.ZIP", "BROKEN.ZIP", 1678, 5000, 1) +
                Record(1, "D:/FILES/FAST.ARJ", "FAST.ARJ", 49500, 120, 0));
  EXPECT_FALSE(dir_.Exists("DSZ1.LOG"));

  std::vector<std::string> report = {
      Screen("      Download   \x1F       5000 bytes    -    1678 cps    -    FILE.ZIP"),
      Screen("      Upload     \x1E      15211 bytes    -   11520 cps    -    NEWS.TXT"),
      "      ERROR!     -       5000 bytes    -    1678 cps    -    BROKEN.ZIP",
      Screen("      Download   \x1F        120 bytes    -   49500 cps    -    FAST.ARJ"),
  };
  // D/L: 5000 + 120 bytes, (1678 + 49500) / 2 = 25589 cps.
  std::vector<std::string> box =
      TotalsBox("| Total bytes D/L:       5120 Total files D/L:     2 Average cps D/L :  25589 |",
                "| Total bytes U/L:      15211 Total files U/L:     1 Average cps U/L :  11520 |",
                "| Total of bytes :      20331 Errors/no good :     1 GSZ/DSZ/SUPER ZMODEM/ETC |");
  ExpectScreenAndStdout(run, Concat(Concat(Banner(), report), box));
}

TEST_F(ConverterRunTest, SpeedsAboveTheLimitAreReplacedEverywhere) {
  std::string log = CrLfLines({
      LogLine("h", "600", "19200", "9600", "C:\\UP\\ONE.ZIP"),
      LogLine("h", "700", "19200", "6000", "C:\\UP\\TWO.ZIP"),
      LogLine("H", "800", "19200", "6001", "C:\\DL\\THREE.ZIP"),
  });
  ProgramRun run = Run({"1", "h", "H", "6000", "3000"}, log);
  EXPECT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_EQ(dir_.Read("PCETRANS.1"), Record(1, "C:\\UP\\ONE.ZIP", "ONE.ZIP", 3000, 600, 0) +
                                         Record(1, "C:\\UP\\TWO.ZIP", "TWO.ZIP", 6000, 700, 0) +
                                         Record(0, "C:\\DL\\THREE.ZIP", "THREE.ZIP", 3000, 800, 0));
  EXPECT_EQ(run.screen.RowText(5),
            Screen("      Download   \x1F        600 bytes    -    3000 cps    -    ONE.ZIP"));
  EXPECT_EQ(run.screen.RowText(9),
            "| Total bytes D/L:       1300 Total files D/L:     2 Average cps D/L :   4500 |");
  EXPECT_EQ(run.screen.RowText(11),
            "| Total of bytes :       2100 Errors/no good :     0 HYDRACOM/HS-LINK         |");
}

TEST_F(ConverterRunTest, EmptyLogGivesAnEmptyRecordFileAndZeroTotals) {
  dir_.Write("PCETRANS.1", std::string(306, 'x'));  // emptied by the run
  ProgramRun run = Run({"1", "zz", "Z"}, "");
  EXPECT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_TRUE(dir_.Exists("PCETRANS.1"));
  EXPECT_EQ(dir_.Read("PCETRANS.1"), "");
  EXPECT_FALSE(dir_.Exists("DSZ1.LOG"));
  ExpectScreenAndStdout(
      run,
      Concat(Banner(), TotalsBox("| Total bytes D/L:          0 Total files D/L:     0 Average cps "
                                 "D/L :      0 |",
                                 "| Total bytes U/L:          0 Total files U/L:     0 Average cps "
                                 "U/L :      0 |",
                                 "| Total of bytes :          0 Errors/no good :     0 UNKNOWN "
                                 "PROTOCOL USED!   |")));
}

// PCEXPRESS as the sysop writes it: a DOS path with or without its backslash, and the
// same directory as a host path with and without a backslash added.
TEST_F(ConverterRunTest, RecordFileLiesInTheBbsDirectoryHoweverItEnds) {
  const std::string record = Record(1, "C:\\UPLOAD\\FILE.ZIP", "FILE.ZIP", 1678, 5000, 0);
  for (const char* bbs : {"C:\\BBS", "C:\\BBS\\", "HOST", "HOST\\"}) {
    TempDir dir;
    dir.Write("BBS/DSZ1.LOG", CrLfLines({kWorkedExample}));
    std::string pcexpress = bbs;
    if (pcexpress.rfind("HOST", 0) == 0) pcexpress.replace(0, 4, dir.path() + "/BBS");
    ProgramRun run = RunProgram(
        dir, {"1", "z", "Z"},
        {{"DSZLOG", "C:\\BBS\\DSZ1.LOG"}, {"PCEXPRESS", pcexpress}, {"PCSIM_DRIVE_C", dir.path()}});
    EXPECT_EQ(run.exitLevel, 0) << bbs << ": " << run.err;
    EXPECT_EQ(dir.Read("BBS/PCETRANS.1"), record) << bbs;
    EXPECT_FALSE(dir.Exists("BBS/DSZ1.LOG")) << bbs;
  }
}

TEST_F(ConverterRunTest, FileNamesWithCodesAreShownExpandedAndStoredAsRead) {
  std::string log = CrLfLines({
      LogLine("z", "100", "19200", "50", "C:\\UP\\|07a.zip"),
      LogLine("z", "200", "19200", "60", "C:\\UP\\@kitversion@"),
  });
  ProgramRun run = Run({"1", "z", "Z"}, log);
  EXPECT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_EQ(dir_.Read("PCETRANS.1"),
            Record(1, "C:\\UP\\|07a.zip", "|07a.zip", 50, 100, 0) +
                Record(1, "C:\\UP\\@kitversion@", "@kitversion@", 60, 200, 0));
  EXPECT_EQ(run.screen.RowText(5),
            Screen("      Download   \x1F        100 bytes    -      50 cps    -    A.ZIP"));
  EXPECT_EQ(run.screen.RowText(6),
            Screen("      Download   \x1F        200 bytes    -      60 cps    -    2.66"));
}

}  // namespace
