#include "dszcheck_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "check_format.h"
#include "log_check.h"
#include "runtime/line_reader.h"

namespace dszcheck {

const char kHelpText[] =
    "Usage: dszcheck [--csv | --json] LOG UP DOWN [MAXCPS REPLACEMENT]\n"
    "\n"
    "Shows how the converter (VORTALIX) takes each line of a transfer log (the file that\n"
    "DSZLOG names) with the letters and speeds it is given, and warns about what can be\n"
    "mended. The log is read and parsed by the converter's own code. dszcheck changes\n"
    "nothing: it opens the log read-only and writes no file.\n"
    "\n"
    "  LOG          the transfer log\n"
    "  UP           the converter's argument 2: the letter the log writes for a file the\n"
    "               caller UPLOADED (the board received it). The converter's report shows\n"
    "               such a file as a Download and counts it under D/L.\n"
    "  DOWN         the converter's argument 3: the letter for a file the caller\n"
    "               DOWNLOADED (the board sent it); shown as an Upload, counted under U/L.\n"
    "               Case matters; when UP and DOWN are the same letter, its lines are down.\n"
    "  MAXCPS       the converter's arguments 4 and 5: a speed above MAXCPS is recorded\n"
    "  REPLACEMENT  as REPLACEMENT, unless REPLACEMENT is above MAXCPS; nothing is\n"
    "               replaced unless both are given. Read as the converter reads them.\n"
    "  --csv        comma-separated values with a header line (RFC 4180 quoting, LF line\n"
    "               ends); the warnings go to standard error\n"
    "  --json       one JSON object: \"lines\" (an object per line), \"counts\", \"warnings\"\n"
    "  --help       this text\n"
    "\n"
    "Columns (CSV/JSON field names in brackets):\n"
    "  Line      [line]        line number, from 1 (only CR ends a line)\n"
    "  Kind      [kind]        the board's view, the words of the report and pcetrans:\n"
    "                          download (the UP letter: the board received the file),\n"
    "                          upload (the DOWN letter: the board sent it), error (the first\n"
    "                          character is neither letter: the converter records a failed\n"
    "                          transfer), or dropped (no record, not in the totals: a byte\n"
    "                          count of 0 or less, or none)\n"
    "  Letter    [letter]      the caller's view: up or down, which letter argument (2 or 3)\n"
    "                          the first character is, also on a dropped line; empty if none\n"
    "            [code]        the line's first character (CSV/JSON only)\n"
    "  Bytes     [bytes]       the byte count as read\n"
    "            [raw_cps]     the speed figure as read (CSV/JSON only)\n"
    "  Cps read  [cps_before]  the speed as the converter reads it (at most 49500)\n"
    "  Cps       [cps]         the speed recorded, after the replacement\n"
    "  Name      [name]        the file name as recorded (the report shows it in capitals)\n"
    "  Path      [path]        the file specification as recorded (at most 80 characters)\n"
    "  Reason    [reason]      why a line is an error or is dropped\n"
    "\n"
    "Warnings: letters that no line matches (with the letters the log does use), lines\n"
    "with line feeds but no carriage return (they join the next line), lines whose\n"
    "columns do not line up, byte counts of 0 or less, lines over 255 characters, text\n"
    "after a Ctrl-Z, and speed arguments that do not do what they seem to.\n"
    "Texts are code page 437 and are shown as UTF-8, control bytes by their PC glyphs.\n"
    "\n"
    "Swapped letters cannot be detected: with UP and DOWN the wrong way round every line\n"
    "still matches a letter, and only the kinds are reversed. To check them, upload a\n"
    "small file to the board yourself and download one: the upload's line must show\n"
    "download (the board received it, the file is in the upload directory), the\n"
    "download's line upload. The protocol driver's manual names its two letters too.\n"
    "\n"
    "Exit status: 0 nothing to warn about, 1 warnings, 2 wrong usage, or the log cannot be\n"
    "read (missing, unreadable, a directory or device), or the output cannot be written.\n";

namespace {

const char kUsage[] =
    "Usage: dszcheck [--csv | --json] LOG UP DOWN [MAXCPS REPLACEMENT] (try --help)\n";

// The log's bytes for the line reader, read with read(2); a failure keeps its errno.
struct LogSource {
  int fd;
  uint64_t taken = 0;
  int error = 0;

  static uint16_t Read(void* context, uint8_t* buffer, uint16_t count, uint16_t* done) {
    LogSource& source = *static_cast<LogSource*>(context);
    *done = 0;
    ssize_t got;
    do {
      got = read(source.fd, buffer, count);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      source.error = errno != 0 ? errno : EIO;
      return 1;
    }
    source.taken += static_cast<uint64_t>(got);
    *done = static_cast<uint16_t>(got);
    return 0;
  }
};

// Opens the log read-only; a directory, device or pipe is refused (-1, with the reason).
int OpenLog(const std::string& path, std::string* problem) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    *problem = std::strerror(errno);
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    *problem = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    *problem = "a directory, not a transfer log";
  } else if (!S_ISREG(info.st_mode)) {
    *problem = "not a regular file (a device or pipe), not a transfer log";
  } else {
    return fd;
  }
  close(fd);
  return -1;
}

uint64_t FileSize(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

enum class PassEnd { Done, ReadFailed, OutputFailed };

// One pass over the log from its start: every line checked by `checker` and handed to
// `each` (false: the output failed).
PassEnd CheckLines(int fd, LogChecker* checker, const std::function<bool(const CheckedLine&)>& each,
                   int* readError) {
  if (lseek(fd, 0, SEEK_SET) != 0) {
    *readError = errno;
    return PassEnd::ReadFailed;
  }
  LogSource source{fd};
  LineReader reader;
  reader.Start(LogSource::Read, &source);
  String255 line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    if (reader.ReadError() != 0) break;
    if (!each(checker->Check(line, reader.LineCut()))) return PassEnd::OutputFailed;
  }
  if (reader.ReadError() != 0) {
    *readError = source.error;
    return PassEnd::ReadFailed;
  }
  if (reader.EndMarkSeen()) {
    const uint64_t size = FileSize(fd);
    const uint64_t unread = size > source.taken ? size - source.taken : 0;
    checker->EndMarkFound(unread + reader.Unread() - 1);
  }
  return PassEnd::Done;
}

// Checks the log open on `fd` and shows it; the exit level.
int CheckLog(int fd, const std::string& path, const CheckArguments& arguments, OutputFormat format,
             const TextSink& out, std::string* err) {
  CheckFormatter formatter(format);
  int readError = 0;
  PassEnd end = PassEnd::Done;
  if (format == OutputFormat::Table) {
    // A first pass fits the table's columns to the lines.
    LogChecker fitting(arguments);
    end = CheckLines(
        fd, &fitting,
        [&formatter](const CheckedLine& line) {
          formatter.FitTo(line);
          return true;
        },
        &readError);
  }
  LogChecker checker(arguments);
  if (end == PassEnd::Done) {
    end = out(formatter.Header())
              ? CheckLines(
                    fd, &checker,
                    [&](const CheckedLine& line) { return out(formatter.Line(line)); }, &readError)
              : PassEnd::OutputFailed;
  }
  if (end == PassEnd::ReadFailed) {
    *err += "dszcheck: " + path + ": read error: " + std::strerror(readError) + "\n";
    return ExitCode::NotChecked;
  }
  const std::vector<std::string> warnings = checker.Warnings();
  if (end == PassEnd::OutputFailed || !out(formatter.End(checker, warnings))) {
    *err += "dszcheck: the output cannot be written\n";
    return ExitCode::NotChecked;
  }
  if (format == OutputFormat::Csv)
    for (const std::string& warning : warnings) *err += "dszcheck: warning: " + warning + "\n";
  return warnings.empty() ? ExitCode::Ok : ExitCode::Warnings;
}

}  // namespace

int RunDszcheck(const std::vector<std::string>& args, const TextSink& out, std::string* err) {
  toolcommon::ToolArguments options;
  if (!toolcommon::ReadToolArguments("dszcheck", args, true, &options, err)) return ExitCode::Usage;
  if (options.help) return out(kHelpText) ? ExitCode::Ok : ExitCode::NotChecked;
  const std::vector<std::string>& given = options.positional;
  if (given.size() < 3 || given.size() > 5) {
    *err += std::string("dszcheck: ") +
            (given.size() < 3 ? "give the log and both letters\n" : "too many arguments\n") +
            kUsage;
    return ExitCode::Usage;
  }
  const CheckArguments arguments{given[1], given[2], given.size() > 3 ? given[3] : "",
                                 given.size() > 4 ? given[4] : ""};
  std::string problem;
  const int fd = OpenLog(given[0], &problem);
  if (fd < 0) {
    *err += "dszcheck: cannot read " + given[0] + ": " + problem + "\n";
    return ExitCode::NotChecked;
  }
  const int code = CheckLog(fd, given[0], arguments, options.format, out, err);
  close(fd);
  return code;
}

int RunDszcheck(const std::vector<std::string>& args, std::string* out, std::string* err) {
  return RunDszcheck(args, toolcommon::CollectInto(out), err);
}

}  // namespace dszcheck
