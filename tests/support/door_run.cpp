// Host files, logs and runs of the door.
#include "door_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "host_file_command.h"
#include "le_fields.h"

namespace door_run {

namespace {

constexpr size_t kTimeLeftOffset = 1317;

}  // namespace

void Vxhost(const std::vector<std::string>& args) {
  std::string out, err;
  ASSERT_EQ(vxhost::RunVxhost(args, &out, &err), 0) << err;
}

void MakeNodeFiles(const TempDir& dir, int node, const std::vector<std::string>& options) {
  std::vector<std::string> args = {"node", dir.path(), std::to_string(node)};
  args.insert(args.end(), options.begin(), options.end());
  Vxhost(args);
}

const std::vector<std::string> kRemoteCaller = {
    "--user-name", "JOHN DOE", "--local-logon", "0",  "--ansi", "1",
    "--com-port",  "1",        "--time-left",   "60", "--baud", "28800"};
const std::vector<std::string> kLocalCaller = {"--user-name", "SYSOP", "--local-logon", "1",
                                               "--ansi",      "0",     "--time-left",   "60"};

std::string LogLine(const std::string& name) {
  return "z  5000 19200 bps 1678 cps   0 errors     0 1024 C:\\UPLOAD\\" + name + " -1\r\n";
}

std::vector<std::string> DoorArguments(const std::vector<std::string>& switches) {
  std::vector<std::string> args = {"1", "z", "Z", "6000", "3000", "-", "-", "-", "-"};
  args.insert(args.end(), switches.begin(), switches.end());
  return args;
}

ProgramRun RunDoor(TempDir& dir, const std::vector<std::string>& switches,
                   const std::vector<std::string>& names, std::map<std::string, std::string> env,
                   const std::string& program, const std::vector<int>& handOver) {
  std::string log;
  for (const std::string& name : names) log += LogLine(name);
  dir.Write("DSZ.LOG", log);
  env.emplace("DSZLOG", "DSZ.LOG");
  env.emplace("PCEXPRESS", dir.path());
  return RunProgram(dir, DoorArguments(switches), env, program, 20, handOver);
}

std::vector<std::string> ShownNames(const ProgramRun& run) {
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

std::string LastCellAttr(const ProgramRun& run, int row) {
  std::string text = run.screen.RowText(row);
  int columns = 0;
  for (unsigned char ch : text) columns += (ch & 0xC0) != 0x80;
  return run.screen.Attrs(row, columns, columns);
}

const std::string kBells(12, '\a');

std::map<std::string, std::string> IntoTheNextMinute(const char* clock) {
  return {{"PCSIM_TIME", "virtual"}, {"PCSIM_CLOCK", clock}};
}

int16_t TimeLeftOf(const std::string& drop) {
  return I16At(drop, kTimeLeftOffset);
}

std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

HeldFile::HeldFile(const std::string& path, short type) {
  fd_ = open(path.c_str(), O_RDWR);
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  held_ = fd_ >= 0 && fcntl(fd_, F_SETLK, &lock) == 0;
}

HeldFile::~HeldFile() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace door_run
