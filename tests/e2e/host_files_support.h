// Shared pieces of the door layer's end-to-end tests: host files made with vxhost in the
// run's directory, and runs of the converter with door switches from argument 10 on.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host_file_command.h"
#include "tests/support/program_run.h"

namespace door_e2e {

inline void Vxhost(const std::vector<std::string>& args) {
  std::string out, err;
  ASSERT_EQ(vxhost::RunVxhost(args, &out, &err), 0) << err;
}

// PCEDOOR.DA<node> and EXPRESS.CF<node> in `dir`, with vxhost's field options.
inline void MakeNodeFiles(const TempDir& dir, int node, const std::vector<std::string>& options) {
  std::vector<std::string> args = {"node", dir.path(), std::to_string(node)};
  args.insert(args.end(), options.begin(), options.end());
  Vxhost(args);
}

// A caller on line, as the host leaves it: remote, ANSI, COM1, 60 minutes.
inline const std::vector<std::string> kRemoteCaller = {
    "--user-name", "JOHN DOE", "--local-logon", "0",  "--ansi", "1",
    "--com-port",  "1",        "--time-left",   "60", "--baud", "28800"};
// The sysop at the keyboard.
inline const std::vector<std::string> kLocalCaller = {
    "--user-name", "SYSOP", "--local-logon", "1", "--ansi", "0", "--time-left", "60"};

inline std::string LogLine(const std::string& name) {
  return "z  5000 19200 bps 1678 cps   0 errors     0 1024 C:\\UPLOAD\\" + name + " -1\r\n";
}

// The converter's command line "1 z Z 6000 3000", filled to nine arguments, then `switches`.
inline std::vector<std::string> Arguments(const std::vector<std::string>& switches) {
  std::vector<std::string> args = {"1", "z", "Z", "6000", "3000", "-", "-", "-", "-"};
  args.insert(args.end(), switches.begin(), switches.end());
  return args;
}

// Runs the converter in `dir` with the host files there and a log of one line for `name`.
inline ProgramRun RunDoor(TempDir& dir, const std::vector<std::string>& switches,
                          const std::string& name = "FILE.ZIP",
                          std::map<std::string, std::string> env = {}) {
  dir.Write("DSZ.LOG", LogLine(name));
  env.emplace("DSZLOG", "DSZ.LOG");
  env.emplace("PCEXPRESS", dir.path());
  return RunProgram(dir, Arguments(switches), env);
}

// Every row of the final screen, trailing blanks removed, up to the last non-empty one.
inline std::vector<std::string> ScreenRows(const ProgramRun& run) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(run.screen.RowText(row));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

inline std::string Screen(const ProgramRun& run) {
  std::string text;
  for (const std::string& row : ScreenRows(run)) text += row + "\n";
  return text;
}

// "─" as the screen dump gives it, for the door's framed texts.
inline const std::string kLine = "\xE2\x94\x80";

inline std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

inline int16_t TimeLeftOf(const std::string& drop) {
  return static_cast<int16_t>(static_cast<uint8_t>(drop[1317]) |
                              (static_cast<uint8_t>(drop[1318]) << 8));
}

// A whole-file POSIX record lock as another Linux program takes it (Python's lockf);
// released when the object goes.
class HeldFile {
 public:
  HeldFile(const std::string& path, short type) {
    fd_ = open(path.c_str(), O_RDWR);
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    held_ = fd_ >= 0 && fcntl(fd_, F_SETLK, &lock) == 0;
  }
  ~HeldFile() {
    if (fd_ >= 0) close(fd_);
  }
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace door_e2e
