// Real runs of the converter as a door: host files made with vxhost in a fresh directory,
// a transfer log of one line per file name (names reach the screen through the report and
// so through the door's output passes), door switches from argument 10 on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "host_file_command.h"
#include "tests/support/program_run.h"

namespace door_run {

inline void Vxhost(const std::vector<std::string>& args) {
  std::string out, err;
  ASSERT_EQ(vxhost::RunVxhost(args, &out, &err), 0) << err;
}

// The program under test, as the test runner names it in VORTALIX_BIN.
inline std::string VortalixPath() {
  const char* bin = std::getenv("VORTALIX_BIN");
  return bin ? bin : "";
}

// PCEDOOR.DA<node> and EXPRESS.CF<node> in `dir`.
inline void MakeNodeFiles(const TempDir& dir, int node, const std::vector<std::string>& options) {
  std::vector<std::string> args = {"node", dir.path(), std::to_string(node)};
  args.insert(args.end(), options.begin(), options.end());
  Vxhost(args);
}

// One download line of the transfer log; `name` is what the report shows (12 characters
// at most, in capitals).
inline std::string LogLine(const std::string& name) {
  return "z  5000 19200 bps 1678 cps   0 errors     0 1024 C:\\UP\\" + name + " -1\r\n";
}

// "1 z Z 6000 3000", padded to nine arguments, then the door switches.
inline std::vector<std::string> DoorArguments(const std::vector<std::string>& switches) {
  std::vector<std::string> args = {"1", "z", "Z", "6000", "3000", "-", "-", "-", "-"};
  args.insert(args.end(), switches.begin(), switches.end());
  return args;
}

// Runs the converter in `dir` (also the BBS directory) with a log of one line per name.
inline ProgramRun RunDoor(TempDir& dir, const std::vector<std::string>& switches,
                          const std::vector<std::string>& names = {"FILE.ZIP"},
                          std::map<std::string, std::string> env = {},
                          const std::string& program = "") {
  std::string log;
  for (const std::string& name : names) log += LogLine(name);
  dir.Write("DSZ.LOG", log);
  env.emplace("DSZLOG", "DSZ.LOG");
  env.emplace("PCEXPRESS", dir.path());
  return RunProgram(dir, DoorArguments(switches), env, program);
}

// The names the report lines showed, in order, from every row the screen let go of: the
// text after the line's "cps    -    " ("" when nothing follows).
inline std::vector<std::string> ShownNames(const ProgramRun& run) {
  static const std::string kBeforeName = " cps    -";
  std::vector<std::string> names;
  size_t start = 0;
  while (start < run.out.size()) {
    size_t end = run.out.find('\n', start);
    if (end == std::string::npos) end = run.out.size();
    std::string row = run.out.substr(start, end - start);
    start = end + 1;
    if (row.compare(0, 14, "      Download") != 0) continue;
    size_t at = row.find(kBeforeName);
    if (at == std::string::npos) continue;
    std::string rest = row.substr(at + kBeforeName.size());
    names.push_back(rest.size() > 4 ? rest.substr(4) : "");
  }
  return names;
}

inline uint16_t U16At(const std::string& bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}
inline int16_t I16At(const std::string& bytes, size_t offset) {
  return static_cast<int16_t>(U16At(bytes, offset));
}
inline int32_t I32At(const std::string& bytes, size_t offset) {
  return static_cast<int32_t>(U16At(bytes, offset) | (uint32_t{U16At(bytes, offset + 2)} << 16));
}
// A text field: its length byte and that many characters.
inline std::string TextAt(const std::string& bytes, size_t offset) {
  return bytes.substr(offset + 1, static_cast<uint8_t>(bytes[offset]));
}

// Each screen row of the final screen, without trailing blanks, to the last non-empty one.
inline std::string ScreenText(const ProgramRun& run) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(run.screen.RowText(row));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

}  // namespace door_run
