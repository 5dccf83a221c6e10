// The run-time error report of a write to a full disk: a record file that is /dev/full.
// The other reports are cases of the catalogue (catalogue.json); a full disk stays here, as
// DOSBox has none and the catalogue lays out plain files only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/door_run.h"

namespace {

using namespace door_run;

// Screen rows of printed lines: a line wraps after 80 columns, and one that fills the last
// column leaves the cursor on the next row before its line end moves it once more.
std::string Rows(const std::vector<std::string>& lines) {
  std::string screen;
  for (const std::string& line : lines) {
    std::vector<std::string> rows;
    size_t chars = 0;
    std::string row;
    for (size_t i = 0; i < line.size(); ++i) {
      row += line[i];
      bool last = i + 1 == line.size() || (static_cast<unsigned char>(line[i + 1]) & 0xC0) != 0x80;
      if (last && ++chars % 80 == 0) {
        rows.push_back(row);
        row.clear();
      }
    }
    if (!row.empty() || chars == 0 || chars % 80 == 0) rows.push_back(row);
    for (std::string& r : rows) {
      r.erase(r.find_last_not_of(' ') + 1);
      screen += r + "\n";
    }
  }
  return screen;
}

std::string Report(const std::string& program, const std::string& errorLine) {
  return Rows({
      "",
      "  VEZIrU has intercepted a run-time error!",
      "",
      "  Exception: Your computer has attempted to execute an invalid",
      "  instruction due to an error in one of your programs,",
      "  namely: " + program,
      "",
      "  This is NOT a VEZIrU error, but VEZIrU is reporting the error so",
      "  you will know what program caused the error and so you can take",
      "  appropriate steps to prevent this same error from occuring again.",
      "",
      "  Please write down the information below and contact the publisher",
      "  of " + program + " so they may correct the problem. ",
      "  It might also be a good idea to write down WHEN this error occures,",
      "  it may be valuable information for the programmer.",
      "",
      "  " + Repeat(kLine, 7) + "[ ERROR INFORMATION ]" + Repeat(kLine, 37),
      errorLine,
      "  " + Repeat(kLine, 65),
  });
}

// The converter's record file on a full disk: the write of the first record fails.
TEST(ErrorReportE2e, ARecordFileOnAFullDiskIsADiskWriteError) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kLocalCaller);
  ASSERT_EQ(symlink("/dev/full", (dir.path() + "/PCETRANS.1").c_str()), 0);
  ProgramRun run = RunDoor(dir, {});
  EXPECT_EQ(run.exitLevel, 101) << run.out << run.err;
  std::string screen = run.screen.Text();
  EXPECT_EQ(screen.substr(screen.size() -
                          Report(DefaultProgram(), "  I/O ERROR: Disk write error").size()),
            Report(DefaultProgram(), "  I/O ERROR: Disk write error"));
  EXPECT_TRUE(dir.Exists("DSZ.LOG")) << "the run did not complete";
}

}  // namespace
