#include "pcetrans_command.h"

#include <sys/stat.h>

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
    "  Direction  [direction]   from the record's flags, seen from the BOARD's side, as the\n"
    "                           converter's report and the host name it:\n"
    "               download  UpFlag 1, ErrorFlag 0: the board received the file (the\n"
    "                         caller uploaded it); the report's Download, under D/L\n"
    "               upload    UpFlag 0, ErrorFlag 0: the board sent the file (the caller\n"
    "                         downloaded it); the report's Upload, under U/L\n"
    "               error     UpFlag 1, ErrorFlag 1: the transfer failed\n"
    "               invalid   any other flag values (0/1 is never written by the converter)\n"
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
    "In CSV a text that a spreadsheet would take for a formula (beginning with = + - @,\n"
    "a tab or a carriage return) is written with a leading apostrophe, so that it stays\n"
    "text.\n"
    "\n"
    "Records are read and shown one at a time. A file that ends in a partial record has\n"
    "its whole records shown, then the number of bytes of the partial record is reported.\n"
    "Input longer than the largest DOS file (4 GiB - 1 bytes, 42107522 records), such as\n"
    "an endless device, is shown up to there and then reported.\n"
    "\n"
    "Exit status (as for vxhost): 0 shown (an empty file gives the header only), 1 the file\n"
    "cannot be read or is not a transfer record file (missing, unreadable, a partial\n"
    "record, too long) or the output cannot be written, 2 wrong usage.\n";

namespace {

bool IsRegularFile(std::FILE* file) {
  struct stat info;
  return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

// A directory opens for reading but has no records: it is refused before any output.
bool IsDirectory(std::FILE* file) {
  struct stat info;
  return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

// A table lines up its columns: for a regular file they are fitted to its records in a
// first pass (only the widths are kept); any other input gets the widths that any record
// fits.
void FitTable(std::FILE* file, RowFormatter* formatter) {
  if (!IsRegularFile(file)) {
    formatter->FitAnyRecord();
    return;
  }
  RecordReader reader(file);
  TransferRow row;
  while (reader.Next(&row)) formatter->FitTo(row);
  std::rewind(file);
}

// Shows the records of `file` as they are read; false when the output cannot be written.
bool ShowRecords(std::FILE* file, OutputFormat format, const TextSink& out, RecordReader* reader) {
  RowFormatter formatter(format);
  if (format == OutputFormat::Table) FitTable(file, &formatter);
  if (!out(formatter.Header())) return false;
  TransferRow row;
  while (reader->Next(&row))
    if (!out(formatter.Row(row))) return false;
  return out(formatter.End());
}

}  // namespace

int RunPcetrans(const std::vector<std::string>& args, const TextSink& out, std::string* err) {
  toolcommon::ToolArguments options;
  if (!toolcommon::ReadToolArguments("pcetrans", args, false, &options, err))
    return ExitCode::Usage;
  if (options.help) return out(kHelpText) ? ExitCode::Ok : ExitCode::BadFile;
  if (options.positional.size() > 1) {
    *err += "pcetrans: only one file can be shown at a time\n";
    return ExitCode::Usage;
  }
  if (options.positional.empty()) {
    *err += "pcetrans: no file given\nUsage: pcetrans [--csv | --json] FILE (try --help)\n";
    return ExitCode::Usage;
  }
  const std::string& path = options.positional.front();
  const OutputFormat format = options.format;

  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr || IsDirectory(file)) {
    *err += "pcetrans: cannot open " + path + ": " +
            std::strerror(file == nullptr ? errno : EISDIR) + "\n";
    if (file != nullptr) std::fclose(file);
    return ExitCode::BadFile;
  }
  RecordReader reader(file);
  const bool shown = ShowRecords(file, format, out, &reader);
  std::fclose(file);
  if (!shown) {
    *err += "pcetrans: the output cannot be written\n";
    return ExitCode::BadFile;
  }
  const std::string problem = reader.Problem();
  if (problem.empty()) return ExitCode::Ok;
  *err += "pcetrans: " + path + ": " + problem + "\n";
  return ExitCode::BadFile;
}

int RunPcetrans(const std::vector<std::string>& args, std::string* out, std::string* err) {
  return RunPcetrans(args, toolcommon::CollectInto(out), err);
}

}  // namespace pcetrans
