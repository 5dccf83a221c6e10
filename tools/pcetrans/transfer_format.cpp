#include "transfer_format.h"

#include <algorithm>
#include <cstdio>

#include "text_fields.h"
#include "text_table.h"

namespace pcetrans {
namespace {

using toolcommon::Align;
using toolcommon::Column;
using toolcommon::CsvTextField;
using toolcommon::JsonString;

std::string JoinNotes(const std::vector<std::string>& notes) {
  std::string joined;
  for (const std::string& note : notes) {
    if (!joined.empty()) joined += "; ";
    joined += note;
  }
  return joined;
}

const std::vector<Column> kTableColumns = {
    {"#", Align::Right},     {"Direction", Align::Left}, {"ErrFlag", Align::Right},
    {"Bytes", Align::Right}, {"Cps", Align::Right},      {"Name", Align::Left},
    {"Path", Align::Left},   {"Notes", Align::Left},
};

size_t WidestDirectionWord() {
  size_t widest = 0;
  for (Direction direction :
       {Direction::Download, Direction::Upload, Direction::Error, Direction::Invalid})
    widest = std::max(widest, std::string(DirectionWord(direction)).size());
  return widest;
}

// The widest cells a record can give, column by column (notes are last and not padded):
// record numbers up to kMostRecords, the longest direction word, a flag byte, a negative
// 32-bit count, a 16-bit speed, and the texts at their capacities, one column a character.
const size_t kWidestCells[RowFormatter::kColumnCount] = {std::to_string(kMostRecords).size(),
                                                         WidestDirectionWord(),
                                                         3,
                                                         11,
                                                         5,
                                                         kFileNameCapacity,
                                                         kFilePathCapacity,
                                                         0};

std::vector<std::string> TableCells(const TransferRow& row) {
  return {std::to_string(row.number),
          DirectionWord(row.direction),
          std::to_string(row.errorFlag),
          std::to_string(row.bytes),
          std::to_string(row.cps),
          row.name,
          row.path,
          JoinNotes(row.notes)};
}

std::string CsvLine(const TransferRow& row) {
  return std::to_string(row.number) + ',' + DirectionWord(row.direction) + ',' +
         std::to_string(row.upFlag) + ',' + std::to_string(row.errorFlag) + ',' +
         std::to_string(row.bytes) + ',' + std::to_string(row.cps) + ',' + CsvTextField(row.name) +
         ',' + CsvTextField(row.path) + ',' + CsvTextField(JoinNotes(row.notes)) + '\n';
}

std::string JsonObject(const TransferRow& row) {
  std::string out = "  {\"record\": " + std::to_string(row.number) +
                    ", \"direction\": " + JsonString(DirectionWord(row.direction)) +
                    ", \"up_flag\": " + std::to_string(row.upFlag) +
                    ", \"error_flag\": " + std::to_string(row.errorFlag) +
                    ", \"bytes\": " + std::to_string(row.bytes) +
                    ", \"cps\": " + std::to_string(row.cps) +
                    ", \"name\": " + JsonString(row.name) + ", \"path\": " + JsonString(row.path) +
                    ", \"notes\": [";
  for (size_t n = 0; n < row.notes.size(); ++n) {
    if (n > 0) out += ", ";
    out += JsonString(row.notes[n]);
  }
  return out + "]}";
}

}  // namespace

RowFormatter::RowFormatter(OutputFormat format)
    : format_(format), widths_(toolcommon::TitleWidths(kTableColumns)) {}

void RowFormatter::FitTo(const TransferRow& row) {
  toolcommon::FitWidths(TableCells(row), &widths_);
}

void RowFormatter::FitAnyRecord() {
  for (size_t c = 0; c < kColumnCount; ++c) widths_[c] = std::max(widths_[c], kWidestCells[c]);
}

std::string RowFormatter::Header() const {
  switch (format_) {
    case OutputFormat::Csv:
      return "record,direction,up_flag,error_flag,bytes,cps,name,path,notes\n";
    case OutputFormat::Json:
      return "";
    case OutputFormat::Table:
      break;
  }
  return toolcommon::TableHeader(kTableColumns, widths_);
}

std::string RowFormatter::Row(const TransferRow& row) {
  ++rows_;
  switch (format_) {
    case OutputFormat::Csv:
      return CsvLine(row);
    case OutputFormat::Json:
      return (rows_ == 1 ? "[\n" : ",\n") + JsonObject(row);
    case OutputFormat::Table:
      break;
  }
  return toolcommon::TableLine(TableCells(row), kTableColumns, widths_);
}

std::string RowFormatter::End() const {
  if (format_ != OutputFormat::Json) return "";
  return rows_ == 0 ? "[]\n" : "\n]\n";
}

std::string FormatRows(const std::vector<TransferRow>& rows, OutputFormat format) {
  RowFormatter formatter(format);
  for (const TransferRow& row : rows) formatter.FitTo(row);
  std::string out = formatter.Header();
  for (const TransferRow& row : rows) out += formatter.Row(row);
  return out + formatter.End();
}

std::string FormatTable(const std::vector<TransferRow>& rows) {
  return FormatRows(rows, OutputFormat::Table);
}

std::string FormatCsv(const std::vector<TransferRow>& rows) {
  return FormatRows(rows, OutputFormat::Csv);
}

std::string FormatJson(const std::vector<TransferRow>& rows) {
  return FormatRows(rows, OutputFormat::Json);
}

}  // namespace pcetrans
