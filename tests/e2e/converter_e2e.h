// Shared pieces of the converter's end-to-end tests: log lines in the protocol drivers'
// layout, expected records, and the screen texts every run shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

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
  std::string record(102, '\0');
  record[0] = static_cast<char>(upFlag);
  record[1] = static_cast<char>(path.size());
  record.replace(2, path.size(), path);
  record[82] = static_cast<char>(name.size());
  record.replace(83, name.size(), name);
  record[95] = static_cast<char>(cps & 0xFF);
  record[96] = static_cast<char>(cps >> 8);
  uint32_t value = static_cast<uint32_t>(bytes);
  for (int i = 0; i < 4; ++i) record[97 + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  record[101] = static_cast<char>(errorFlag);
  return record;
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

// Screen rows 1..n as text, from the dump.
inline std::vector<std::string> ScreenRows(const ProgramRun& run, int count) {
  std::vector<std::string> rows;
  for (int row = 1; row <= count; ++row) rows.push_back(run.screen.RowText(row));
  return rows;
}

// The rows as the simulated PC writes them to stdout when it is not a terminal: at exit,
// down to the last row that is not blank.
inline std::string StdoutOf(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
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
  EXPECT_EQ(ScreenRows(run, 25), expected);
  EXPECT_EQ(run.out, StdoutOf(rows));
}

}  // namespace converter_e2e
