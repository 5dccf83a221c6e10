#include "pcetrans_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "transfer_format.h"
#include "transfer_row.h"

namespace pcetrans {

const char kHelpText[] =
    "Usage: pcetrans [--csv | --json] FILE\n"
    "\n"
    "Shows a transfer record file (PCETRANS.<node>) one record a line.\n"
    "\n"
    "  --csv     comma-separated values with a header line (RFC 4180 quoting, LF line ends)\n"
    "  --json    a JSON array with one object per record\n"
    "  --help    this text\n"
    "\n"
    "Columns (CSV/JSON field names in brackets):\n"
    "  #          [record]      record number, from 1\n"
    "  Direction  [direction]   as seen from the CALLER's side, from the record's flags:\n"
    "               up       UpFlag 1, ErrorFlag 0: the caller uploaded (the board received\n"
    "                        the file; the converter's own report calls this a Download)\n"
    "               down     UpFlag 0, ErrorFlag 0: the caller downloaded (the board sent\n"
    "                        the file; shown as an Upload in the converter's report)\n"
    "               error    UpFlag 1, ErrorFlag 1: the transfer failed\n"
    "               invalid  any other flag values (0/1 is never written by the converter)\n"
    "             [up_flag]     the UpFlag byte (CSV/JSON only)\n"
    "  ErrFlag    [error_flag]  the ErrorFlag byte\n"
    "  Bytes      [bytes]       file size in bytes\n"
    "  Cps        [cps]         transfer speed in characters per second\n"
    "  Name       [name]        file name without directories\n"
    "  Path       [path]        file specification as the transfer log gave it\n"
    "  Notes      [notes]       problems found in the record: a length byte beyond its\n"
    "                           field (path 80, name 12; the text is cut to the field),\n"
    "                           invalid flags, a byte count of 0 or less\n"
    "\n"
    "Texts are code page 437 and are shown as UTF-8, control bytes by their PC glyphs.\n"
    "\n"
    "Exit status: 0 shown (an empty file gives the header only), 1 the file is missing,\n"
    "unreadable or not a whole number of 102-byte records, 2 wrong usage.\n";

namespace {

// Reads the whole file; false with a message naming the file when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* contents, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  contents->clear();
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents->append(buffer, got);
  bool failed = std::ferror(file) != 0;
  int readErrno = errno;
  std::fclose(file);
  if (failed) {
    *error = "cannot read " + path + ": " + std::strerror(readErrno);
    return false;
  }
  return true;
}

}  // namespace

int RunPcetrans(const std::vector<std::string>& args, std::string* out, std::string* err) {
  OutputFormat format = OutputFormat::Table;
  bool formatGiven = false;
  std::string path;
  bool pathGiven = false;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      *out += kHelpText;
      return ExitCode::Ok;
    }
    if (!optionsEnded && (arg == "--csv" || arg == "--json")) {
      OutputFormat chosen = arg == "--csv" ? OutputFormat::Csv : OutputFormat::Json;
      if (formatGiven && chosen != format) {
        *err += "pcetrans: --csv and --json cannot be used together\n";
        return ExitCode::Usage;
      }
      format = chosen;
      formatGiven = true;
    } else if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      *err += "pcetrans: unknown option " + arg + " (try --help)\n";
      return ExitCode::Usage;
    } else if (pathGiven) {
      *err += "pcetrans: only one file can be shown at a time\n";
      return ExitCode::Usage;
    } else {
      path = arg;
      pathGiven = true;
    }
  }
  if (!pathGiven) {
    *err += "pcetrans: no file given\nUsage: pcetrans [--csv | --json] FILE (try --help)\n";
    return ExitCode::Usage;
  }

  std::string contents;
  std::string error;
  if (!ReadWholeFile(path, &contents, &error)) {
    *err += "pcetrans: " + error + "\n";
    return ExitCode::BadFile;
  }
  std::vector<TransferRow> rows;
  if (!DecodeRecordFile(contents, &rows, &error)) {
    *err += "pcetrans: " + path + ": " + error + "\n";
    return ExitCode::BadFile;
  }
  *out += FormatRows(rows, format);
  return ExitCode::Ok;
}

}  // namespace pcetrans
