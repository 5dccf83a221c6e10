// Benchmark of the converter against two floors measured in the same run: a generated
// transfer log of a million lines is converted by the real program in a local run (no
// host files, output not to a terminal); the minimal floor, a plain program, makes the
// same records with one read of the log and one write per record; the simulated PC's
// floor reads the log line by line and writes one record per line through the same run
// time and simulated PC, but parses nothing and shows nothing. All are timed by wall
// clock over several alternating runs: minimum, median and maximum.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"
#include "spread.h"
#include "transfer_log_generator.h"

extern char** environ;

namespace {

constexpr size_t kRecordSize = 102;
// The converter's time over the minimal floor's.
constexpr double kGoalRatio = 1.5;

struct Options {
  size_t lines = 1000000;
  int runs = 5;
  uint32_t seed = 1996;
  std::string converter;
  std::string floor = VX_BENCH_FLOOR;
  std::string minimal = VX_BENCH_MINIMAL_FLOOR;
  std::string converterStdout = "/dev/null";
  bool floorOnly = false;
  bool keep = false;
  std::string writeLog;  // write the generated log there and stop
};

const char kUsage[] =
    "Usage: bench_convert [options]\n"
    "  --lines N          log lines to generate (default 1000000)\n"
    "  --runs N           timed runs of each program (default 5)\n"
    "  --seed N           seed of the generated log (default 1996)\n"
    "  --converter PATH   the converter (default $VORTALIX_BIN, else the built vortalix)\n"
    "  --floor PATH       the simulated PC's floor (default the built bench_floor)\n"
    "  --minimal PATH     the minimal floor (default the built bench_minimal_floor)\n"
    "  --stdout FILE      where the converter's screen output goes (default /dev/null)\n"
    "  --floor-only       time the two floors alone\n"
    "  --keep             keep the work directory and print its path\n"
    "  --write-log FILE   only write the generated log to FILE (for profiling)\n"
    "PCSIM_... variables of this process are passed on (the minimal floor needs none).\n";

bool ParseOptions(int argc, char** argv, Options* options) {
  const char* fromEnv = std::getenv("VORTALIX_BIN");
  options->converter = fromEnv != nullptr && *fromEnv != '\0' ? fromEnv : VX_BENCH_CONVERTER;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--lines" && hasValue) {
      options->lines = std::strtoul(argv[++i], nullptr, 10);
    } else if (arg == "--runs" && hasValue) {
      options->runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--seed" && hasValue) {
      options->seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--converter" && hasValue) {
      options->converter = argv[++i];
    } else if (arg == "--floor" && hasValue) {
      options->floor = argv[++i];
    } else if (arg == "--minimal" && hasValue) {
      options->minimal = argv[++i];
    } else if (arg == "--stdout" && hasValue) {
      options->converterStdout = argv[++i];
    } else if (arg == "--floor-only") {
      options->floorOnly = true;
    } else if (arg == "--write-log" && hasValue) {
      options->writeLog = argv[++i];
    } else if (arg == "--keep") {
      options->keep = true;
    } else {
      std::fputs(kUsage, arg == "--help" ? stdout : stderr);
      return false;
    }
  }
  return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

bool ReadWhole(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

long FileSize(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

std::string MachineNote() {
  std::string model = "unknown CPU";
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) == 0) {
      model = line.substr(line.find(':') + 2);
      break;
    }
  }
  std::string load;
  std::ifstream loadavg("/proc/loadavg");
  std::getline(loadavg, load);
  return model + ", " + std::to_string(std::thread::hardware_concurrency()) +
         " CPUs visible, load average " + load.substr(0, load.find(' ', 10));
}

// One program under test and its timings.
struct Contender {
  const char* label;
  std::string program;
  std::vector<std::string> args;
  bool deletesLog;
  size_t expectedRecords;
  std::string stdoutPath;
  bool checksRecords;  // its records must be the converter's, byte for byte
  std::vector<ChildRun> runs;
};

Spread WallSpread(const Contender& contender) {
  std::vector<double> walls;
  for (const ChildRun& run : contender.runs) walls.push_back(run.wallSeconds);
  return SpreadOf(walls);
}

class WorkDirectory {
 public:
  WorkDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vx-bench-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~WorkDirectory() {
    if (keep_ || path_.empty()) return;
    for (const char* name : {"DSZLOG.TXT", "PCETRANS.1", "stderr.txt"})
      unlink((path_ + "/" + name).c_str());
    rmdir(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void Keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};

// One timed run: a fresh copy of the log, no record file, then the program. The
// converter's first records become `reference`, against which those of a contender that
// checks records are compared.
bool TimeOnce(Contender& contender, const WorkDirectory& dir, const std::string& log,
              const std::vector<std::string>& env, std::string* reference) {
  const std::string logPath = dir.path() + "/DSZLOG.TXT";
  const std::string recordPath = dir.path() + "/PCETRANS.1";
  const std::string stderrPath = dir.path() + "/stderr.txt";
  unlink(recordPath.c_str());
  if (!WriteFile(logPath, log)) {
    std::fprintf(stderr, "bench_convert: cannot write %s\n", logPath.c_str());
    return false;
  }
  ChildRun run = RunChild(contender.program, contender.args, env, dir.path(), contender.stdoutPath,
                          stderrPath);
  long records = FileSize(recordPath);
  long expected = static_cast<long>(contender.expectedRecords * kRecordSize);
  bool logLeft = FileSize(logPath) >= 0;
  if (run.exitStatus != 0 || records != expected || (contender.deletesLog && logLeft)) {
    std::fprintf(stderr,
                 "bench_convert: %s (%s) failed: exit status %d, record file %ld bytes "
                 "(expected %ld), log %s\n",
                 contender.label, contender.program.c_str(), run.exitStatus, records, expected,
                 logLeft ? "left in place" : "deleted");
    std::ifstream err(stderrPath);
    std::string line;
    for (int n = 0; n < 10 && std::getline(err, line); ++n)
      std::fprintf(stderr, "  stderr: %s\n", line.c_str());
    return false;
  }
  if (contender.checksRecords) {
    std::string bytes;
    if (!ReadWhole(recordPath, &bytes)) return false;
    if (reference->empty()) {
      *reference = std::move(bytes);
    } else if (bytes != *reference) {
      const auto differ = std::mismatch(bytes.begin(), bytes.end(), reference->begin());
      const size_t at = static_cast<size_t>(differ.first - bytes.begin());
      std::fprintf(stderr,
                   "bench_convert: %s (%s) wrote records other than the converter's: record %zu, "
                   "byte %zu differs\n",
                   contender.label, contender.program.c_str(), at / kRecordSize, at % kRecordSize);
      return false;
    }
  }
  contender.runs.push_back(run);
  return true;
}

void Report(const Contender& contender, size_t lines) {
  const Spread wall = WallSpread(contender);
  std::vector<double> cpus;
  for (const ChildRun& run : contender.runs) cpus.push_back(run.cpuSeconds);
  std::printf("%-10s wall s min %7.3f median %7.3f max %7.3f  cpu s median %7.3f  %10.0f lines/s\n",
              contender.label, wall.min, wall.median, wall.max, SpreadOf(cpus).median,
              lines / wall.median);
}

// The converter's time over another's, taken run by run (a run of each, one after the
// other, sees the machine alike), and its spread.
Spread RatioSpread(const Contender& converter, const Contender& floor) {
  std::vector<double> ratios;
  for (size_t i = 0; i < converter.runs.size(); ++i)
    ratios.push_back(converter.runs[i].wallSeconds / floor.runs[i].wallSeconds);
  return SpreadOf(ratios);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options))
    return argc > 1 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;

  if (!options.writeLog.empty()) {
    GeneratedLog log = GenerateTransferLog(options.lines, options.seed);
    if (WriteFile(options.writeLog, log.text)) return 0;
    std::fprintf(stderr, "bench_convert: cannot write %s\n", options.writeLog.c_str());
    return 1;
  }

  WorkDirectory dir;
  if (dir.path().empty()) {
    std::perror("bench_convert: mkdtemp");
    return 1;
  }
  if (options.keep) dir.Keep();

  GeneratedLog log = GenerateTransferLog(options.lines, options.seed);
  std::printf("log: %zu lines (%zu up, %zu down, %zu error, %zu dropped), %.1f MB\n", log.lines,
              log.upLines, log.downLines, log.errorLines, log.droppedLines, log.text.size() / 1e6);
  std::printf("machine: %s\n", MachineNote().c_str());

  // A local run: the BBS directory holds no host files. Only PATH, the two variables of
  // the program and the simulated PC's own settings reach the children.
  std::vector<std::string> env{"PATH=/usr/bin:/bin", "DSZLOG=" + dir.path() + "/DSZLOG.TXT",
                               "PCEXPRESS=" + dir.path()};
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (std::strncmp(*variable, "PCSIM_", 6) == 0) env.push_back(*variable);

  const std::vector<std::string> converterArgs{"1", kLogUpCode, kLogDownCode, "6000", "3000"};
  std::vector<Contender> contenders;
  if (!options.floorOnly) {
    contenders.push_back({"converter",
                          options.converter,
                          converterArgs,
                          true,
                          log.Records(),
                          options.converterStdout,
                          true,
                          {}});
  }
  contenders.push_back({"minimal",
                        options.minimal,
                        converterArgs,
                        true,
                        log.Records(),
                        "/dev/null",
                        !options.floorOnly,
                        {}});
  contenders.push_back({"floor", options.floor, {}, true, log.lines, "/dev/null", false, {}});
  std::printf("converter: %s 1 %s %s 6000 3000 > %s\n", options.converter.c_str(), kLogUpCode,
              kLogDownCode, options.converterStdout.c_str());

  // Runs alternate between the programs, so that a busy moment of the machine does not
  // fall on one of them only.
  std::string reference;
  for (int run = 1; run <= options.runs; ++run) {
    std::printf("run %d:", run);
    for (Contender& contender : contenders) {
      if (!TimeOnce(contender, dir, log.text, env, &reference)) return 1;
      std::printf("  %s %.3f s", contender.label, contender.runs.back().wallSeconds);
    }
    std::printf("\n");
    std::fflush(stdout);
  }

  for (const Contender& contender : contenders) Report(contender, log.lines);
  if (!options.floorOnly) {
    std::printf("records    the minimal floor's are the converter's, byte for byte\n");
    const Spread minimal = RatioSpread(contenders[0], contenders[1]);
    const Spread floor = RatioSpread(contenders[0], contenders[2]);
    std::printf(
        "ratio      converter / minimal floor: median %.2f (min %.2f, max %.2f); goal at "
        "most %.1f: %s\n",
        minimal.median, minimal.min, minimal.max, kGoalRatio,
        minimal.median <= kGoalRatio ? "met" : "MISSED");
    std::printf("ratio      converter / simulated PC's floor: median %.2f (min %.2f, max %.2f)\n",
                floor.median, floor.min, floor.max);
  }
  if (options.keep) std::printf("work directory kept: %s\n", dir.path().c_str());
  return 0;
}
