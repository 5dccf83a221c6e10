// Shared pieces of the converter's end-to-end tests: log lines in the protocol drivers'
// layout, expected records, and the screen texts every run shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/transfer_record_builder.h"

namespace converter_e2e {

// A line as the protocol drivers write it (without its line end).
inline std::string LogLine(const std::string& code, const std::string& bytes,
                           const std::string& rate, const std::string& speed,
                           const std::string& spec) {
  return code + "  " + bytes + " " + rate + " bps " + speed + " cps   0 errors     0 1024 " + spec +
         " -1";
}

inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The 102-byte record the host reads.
inline std::string Record(uint8_t upFlag, const std::string& path, const std::string& name,
                          uint16_t cps, int32_t bytes, uint8_t errorFlag) {
  TransferRecordBuilder record;
  record.upFlag = upFlag;
  record.path = path;
  record.name = name;
  record.cps = cps;
  record.bytes = bytes;
  record.errorFlag = errorFlag;
  return record.Bytes();
}

// A run of the converter in a fresh directory on `log` (as DSZ1.LOG), and what it left.
struct Converted {
  ProgramRun run;
  std::string records;  // the record file of the node in args[0]
  bool logLeft;         // the log is still there
};

inline Converted Convert(const std::string& log,
                         const std::vector<std::string>& args = {"1", "z", "Z"}) {
  TempDir dir;
  dir.Write("DSZ1.LOG", log);
  Converted result{RunProgram(dir, args, {{"DSZLOG", "DSZ1.LOG"}}), "", false};
  result.records = dir.Read("PCETRANS." + args[0]);
  result.logLeft = dir.Exists("DSZ1.LOG");
  return result;
}

const std::string kTopFrame =
    ".-----------------------------------------------------------------------------.";
const std::string kBottomFrame =
    "`-----------------------------------------------------------------------------'";

inline std::vector<std::string> Banner(const std::string& dateAndTime) {
  return {kTopFrame, "| DSZLOG-CONVERTER FOR PCEXPRESS 1.19+     v1.60     " + dateAndTime + " |",
          "|                   Made in 1996 by the VORTALIX developers                   |",
          kBottomFrame};
}

// The banner with the runner's default clock.
inline std::vector<std::string> Banner() {
  return Banner("Sat 03/02/1996, 09:05:07");
}

inline std::vector<std::string> Concat(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Expected screen text from code page 437 bytes.
inline std::string Screen(const std::string& cp437) {
  return Cp437ToUtf8(cp437);
}

// The whole screen shows `rows` and nothing else, and stdout received the same rows.
inline void ExpectScreenAndStdout(const ProgramRun& run, const std::vector<std::string>& rows) {
  ASSERT_EQ(run.screen.rows.size(), 25u) << "no screen dump; stderr: " << run.err;
  std::vector<std::string> expected = rows;
  expected.resize(25);
  EXPECT_EQ(run.screen.RowTexts(25), expected);
  EXPECT_EQ(run.out, LinesOf(rows));
}

}  // namespace converter_e2e
