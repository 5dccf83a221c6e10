#include "transfer_format.h"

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
constexpr size_t kColumnCount = sizeof(kTableColumns) / sizeof(kTableColumns[0]);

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

void AppendPadded(std::string& line, const std::string& cell, size_t width, Align align) {
  std::string padding(width - Utf8Width(cell), ' ');
  line += align == Align::Right ? padding + cell : cell + padding;
}

void AppendTableLine(std::string& out, const std::vector<std::string>& cells,
                     const size_t* widths) {
  std::string line;
  for (size_t c = 0; c < kColumnCount; ++c) {
    if (c > 0) line += "  ";
    AppendPadded(line, cells[c], widths[c], kTableColumns[c].align);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out += line;
  out += '\n';
}

}  // namespace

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

std::string FormatTable(const std::vector<TransferRow>& rows) {
  std::vector<std::string> titles;
  size_t widths[kColumnCount];
  for (size_t c = 0; c < kColumnCount; ++c) {
    titles.push_back(kTableColumns[c].title);
    widths[c] = titles[c].size();
  }
  std::vector<std::vector<std::string>> body;
  body.reserve(rows.size());
  for (const TransferRow& row : rows) {
    body.push_back(TableCells(row));
    for (size_t c = 0; c < kColumnCount; ++c) {
      size_t width = Utf8Width(body.back()[c]);
      if (width > widths[c]) widths[c] = width;
    }
  }
  std::string out;
  AppendTableLine(out, titles, widths);
  std::vector<std::string> rules;
  for (size_t c = 0; c < kColumnCount; ++c) rules.push_back(std::string(widths[c], '-'));
  AppendTableLine(out, rules, widths);
  for (const std::vector<std::string>& cells : body) AppendTableLine(out, cells, widths);
  return out;
}

std::string FormatCsv(const std::vector<TransferRow>& rows) {
  std::string out = "record,direction,up_flag,error_flag,bytes,cps,name,path,notes\n";
  for (const TransferRow& row : rows) {
    out += std::to_string(row.number) + ',' + DirectionWord(row.direction) + ',' +
           std::to_string(row.upFlag) + ',' + std::to_string(row.errorFlag) + ',' +
           std::to_string(row.bytes) + ',' + std::to_string(row.cps) + ',' + CsvField(row.name) +
           ',' + CsvField(row.path) + ',' + CsvField(JoinNotes(row.notes)) + '\n';
  }
  return out;
}

std::string FormatJson(const std::vector<TransferRow>& rows) {
  if (rows.empty()) return "[]\n";
  std::string out = "[\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    const TransferRow& row = rows[i];
    out += "  {\"record\": " + std::to_string(row.number) +
           ", \"direction\": " + JsonString(DirectionWord(row.direction)) +
           ", \"up_flag\": " + std::to_string(row.upFlag) +
           ", \"error_flag\": " + std::to_string(row.errorFlag) +
           ", \"bytes\": " + std::to_string(row.bytes) + ", \"cps\": " + std::to_string(row.cps) +
           ", \"name\": " + JsonString(row.name) + ", \"path\": " + JsonString(row.path) +
           ", \"notes\": [";
    for (size_t n = 0; n < row.notes.size(); ++n) {
      if (n > 0) out += ", ";
      out += JsonString(row.notes[n]);
    }
    out += i + 1 < rows.size() ? "]},\n" : "]}\n";
  }
  out += "]\n";
  return out;
}

std::string FormatRows(const std::vector<TransferRow>& rows, OutputFormat format) {
  switch (format) {
    case OutputFormat::Csv:
      return FormatCsv(rows);
    case OutputFormat::Json:
      return FormatJson(rows);
    case OutputFormat::Table:
      break;
  }
  return FormatTable(rows);
}

}  // namespace pcetrans
