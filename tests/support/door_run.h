// Runs of the converter as a door: the host's per-node files made with vxhost in a run's
// directory, a transfer log of one line per file name (names reach the screen through the
// report and so through the door's output passes), and the door switches from argument 10
// on; then what the run showed and left.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"

namespace door_run {

// vxhost with these arguments; the test fails when it does.
void Vxhost(const std::vector<std::string>& args);
// PCEDOOR.DA<node> and EXPRESS.CF<node> in `dir`, with vxhost's field options.
void MakeNodeFiles(const TempDir& dir, int node, const std::vector<std::string>& options = {});

// vxhost's field options for a caller on line, as the host leaves them: remote, ANSI,
// COM1, 60 minutes.
extern const std::vector<std::string> kRemoteCaller;
// The sysop at the keyboard.
extern const std::vector<std::string> kLocalCaller;

// One download line of the transfer log; `name` is what the report shows (12 characters
// at most, in capitals).
std::string LogLine(const std::string& name);
// "1 z Z 6000 3000", padded to nine arguments, then the door switches.
std::vector<std::string> DoorArguments(const std::vector<std::string>& switches);
// Runs the converter in `dir` (also the BBS directory) with a log of one line per name;
// the program inherits the descriptors `handOver` (RunProgram's).
ProgramRun RunDoor(TempDir& dir, const std::vector<std::string>& switches,
                   const std::vector<std::string>& names = {"FILE.ZIP"},
                   std::map<std::string, std::string> env = {}, const std::string& program = "",
                   const std::vector<int>& handOver = {});

// The names the report lines showed, in order, from every row the screen let go of: the
// text after the line's "cps    -    " ("" when nothing follows).
std::vector<std::string> ShownNames(const ProgramRun& run);

// The attribute (two hex digits) of the last character of row `row` (1 = top).
std::string LastCellAttr(const ProgramRun& run, int row);

// Twelve BELs: in a file name each sounds the speaker for a quarter of a second, so that in
// virtual time they take a run from the last second of a minute into the next one.
extern const std::string kBells;
// The environment for that: virtual time from `clock`.
std::map<std::string, std::string> IntoTheNextMinute(const char* clock = "1996-03-02 09:05:59");

// The caller's minutes left in a drop file.
int16_t TimeLeftOf(const std::string& drop);

// "─" as the screen dump gives it, for the door's framed texts.
constexpr char kLine[] = "\xE2\x94\x80";
std::string Repeat(const std::string& text, int count);

// A whole-file POSIX record lock as another Linux program takes it (Python's lockf);
// released when the object goes.
class HeldFile {
 public:
  HeldFile(const std::string& path, short type);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace door_run
