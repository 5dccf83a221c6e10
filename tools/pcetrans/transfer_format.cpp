#include "transfer_format.h"

#include <algorithm>
#include <cstdio>

#include "cp437_utf8.h"

namespace pcetrans {
namespace {

std::string JoinNotes(const std::vector<std::string>& notes) {
  std::string joined;
  for (const std::string& note : notes) {
    if (!joined.empty()) joined += "; ";
    joined += note;
  }
  return joined;
}

enum class Align { Left, Right };

struct Column {
  const char* title;
  Align align;
};

constexpr Column kTableColumns[] = {
    {"#", Align::Right},     {"Direction", Align::Left}, {"ErrFlag", Align::Right},
    {"Bytes", Align::Right}, {"Cps", Align::Right},      {"Name", Align::Left},
    {"Path", Align::Left},   {"Notes", Align::Left},
};
static_assert(sizeof(kTableColumns) / sizeof(kTableColumns[0]) == RowFormatter::kColumnCount,
              "a title for every column");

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

// A cell wider than its column (none, once the columns are fitted) is shown whole.
void AppendPadded(std::string& line, const std::string& cell, size_t width, Align align) {
  const size_t cellWidth = Utf8Width(cell);
  std::string padding(width > cellWidth ? width - cellWidth : 0, ' ');
  line += align == Align::Right ? padding + cell : cell + padding;
}

std::string TableLine(const std::vector<std::string>& cells, const size_t* widths) {
  std::string line;
  for (size_t c = 0; c < RowFormatter::kColumnCount; ++c) {
    if (c > 0) line += "  ";
    AppendPadded(line, cells[c], widths[c], kTableColumns[c].align);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + '\n';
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

RowFormatter::RowFormatter(OutputFormat format) : format_(format) {
  for (size_t c = 0; c < kColumnCount; ++c) widths_[c] = std::string(kTableColumns[c].title).size();
}

void RowFormatter::FitTo(const TransferRow& row) {
  const std::vector<std::string> cells = TableCells(row);
  for (size_t c = 0; c < kColumnCount; ++c) widths_[c] = std::max(widths_[c], Utf8Width(cells[c]));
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
  std::vector<std::string> titles, rules;
  for (size_t c = 0; c < kColumnCount; ++c) {
    titles.push_back(kTableColumns[c].title);
    rules.push_back(std::string(widths_[c], '-'));
  }
  return TableLine(titles, widths_) + TableLine(rules, widths_);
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
  return TableLine(TableCells(row), widths_);
}

std::string RowFormatter::End() const {
  if (format_ != OutputFormat::Json) return "";
  return rows_ == 0 ? "[]\n" : "\n]\n";
}

std::string CsvField(const std::string& text) {
  bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
               (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return text;
  std::string field = "\"";
  for (char ch : text) {
    if (ch == '"') field += '"';
    field += ch;
  }
  field += '"';
  return field;
}

std::string CsvTextField(const std::string& text) {
  const bool formula =
      !text.empty() && std::string("=+-@\t\r").find(text.front()) != std::string::npos;
  return CsvField(formula ? "'" + text : text);
}

std::string JsonString(const std::string& text) {
  std::string literal = "\"";
  for (char ch : text) {
    uint8_t byte = static_cast<uint8_t>(ch);
    if (ch == '"' || ch == '\\') {
      literal += '\\';
      literal += ch;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      literal += escape;
    } else {
      literal += ch;
    }
  }
  literal += '"';
  return literal;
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
