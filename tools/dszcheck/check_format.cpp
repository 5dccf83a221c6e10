#include "check_format.h"

#include "text_fields.h"
#include "text_table.h"

namespace dszcheck {
namespace {

using toolcommon::Align;
using toolcommon::Column;
using toolcommon::CsvTextField;
using toolcommon::JsonString;

const std::vector<Column> kTableColumns = {
    {"Line", Align::Right},  {"Kind", Align::Left},      {"Letter", Align::Left},
    {"Bytes", Align::Right}, {"Cps read", Align::Right}, {"Cps", Align::Right},
    {"Name", Align::Left},   {"Path", Align::Left},      {"Reason", Align::Left},
};

const LineKind kKinds[] = {LineKind::Download, LineKind::Upload, LineKind::Error,
                           LineKind::Dropped};

// Figures of a line without an entry are not shown.
bool HasEntry(const CheckedLine& line) {
  return line.kind != LineKind::Dropped;
}

std::vector<std::string> TableCells(const CheckedLine& line) {
  const bool entry = HasEntry(line);
  return {std::to_string(line.number),
          KindWord(line.kind),
          LetterWord(line.letter),
          std::to_string(line.bytes),
          entry ? std::to_string(line.cpsBefore) : "",
          entry ? std::to_string(line.cps) : "",
          line.name,
          line.path,
          line.reason};
}

std::string CsvLine(const CheckedLine& line) {
  return std::to_string(line.number) + ',' + KindWord(line.kind) + ',' + LetterWord(line.letter) +
         ',' + CsvTextField(line.code) + ',' + std::to_string(line.bytes) + ',' +
         std::to_string(line.rawCps) + ',' + std::to_string(line.cpsBefore) + ',' +
         std::to_string(line.cps) + ',' + CsvTextField(line.name) + ',' + CsvTextField(line.path) +
         ',' + CsvTextField(line.reason) + '\n';
}

std::string JsonObject(const CheckedLine& line) {
  return "    {\"line\": " + std::to_string(line.number) +
         ", \"kind\": " + JsonString(KindWord(line.kind)) +
         ", \"letter\": " + JsonString(LetterWord(line.letter)) +
         ", \"code\": " + JsonString(line.code) + ", \"bytes\": " + std::to_string(line.bytes) +
         ", \"raw_cps\": " + std::to_string(line.rawCps) +
         ", \"cps_before\": " + std::to_string(line.cpsBefore) +
         ", \"cps\": " + std::to_string(line.cps) + ", \"name\": " + JsonString(line.name) +
         ", \"path\": " + JsonString(line.path) + ", \"reason\": " + JsonString(line.reason) + "}";
}

std::string Summary(const LogChecker& checker) {
  std::string summary =
      std::to_string(checker.LineCount()) + (checker.LineCount() == 1 ? " line" : " lines");
  for (size_t k = 0; k < 4; ++k)
    summary += std::string(k == 0 ? ": " : ", ") + std::to_string(checker.CountOf(kKinds[k])) +
               " " + KindWord(kKinds[k]);
  return summary + "\n";
}

std::string JsonEnd(const LogChecker& checker, const std::vector<std::string>& warnings,
                    size_t lines) {
  std::string out = lines == 0 ? "],\n" : "\n  ],\n";
  out += "  \"counts\": {";
  for (size_t k = 0; k < 4; ++k)
    out += std::string(k == 0 ? "" : ", ") + JsonString(KindWord(kKinds[k])) + ": " +
           std::to_string(checker.CountOf(kKinds[k]));
  out += "},\n  \"warnings\": [";
  for (size_t w = 0; w < warnings.size(); ++w)
    out += std::string(w == 0 ? "\n    " : ",\n    ") + JsonString(warnings[w]);
  return out + (warnings.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace

CheckFormatter::CheckFormatter(OutputFormat format)
    : format_(format), widths_(toolcommon::TitleWidths(kTableColumns)) {}

void CheckFormatter::FitTo(const CheckedLine& line) {
  toolcommon::FitWidths(TableCells(line), &widths_);
}

std::string CheckFormatter::Header() const {
  switch (format_) {
    case OutputFormat::Csv:
      return "line,kind,letter,code,bytes,raw_cps,cps_before,cps,name,path,reason\n";
    case OutputFormat::Json:
      return "{\n  \"lines\": [";
    case OutputFormat::Table:
      break;
  }
  return toolcommon::TableHeader(kTableColumns, widths_);
}

std::string CheckFormatter::Line(const CheckedLine& line) {
  ++lines_;
  switch (format_) {
    case OutputFormat::Csv:
      return CsvLine(line);
    case OutputFormat::Json:
      return (lines_ == 1 ? "\n" : ",\n") + JsonObject(line);
    case OutputFormat::Table:
      break;
  }
  return toolcommon::TableLine(TableCells(line), kTableColumns, widths_);
}

std::string CheckFormatter::End(const LogChecker& checker,
                                const std::vector<std::string>& warnings) const {
  switch (format_) {
    case OutputFormat::Csv:
      return "";
    case OutputFormat::Json:
      return JsonEnd(checker, warnings, lines_);
    case OutputFormat::Table:
      break;
  }
  std::string out = "\n" + Summary(checker);
  if (warnings.empty()) return out + "Nothing to warn about.\n";
  out += "Warnings:\n";
  for (const std::string& warning : warnings) out += "  " + warning + "\n";
  return out;
}

}  // namespace dszcheck
