// pcetrans's reader and formats: any bytes decode into their whole records and at most a
// reported partial one, and every format gives UTF-8 lines without control bytes, one a
// record (with a header), whatever the records hold.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "transfer_format.h"
#include "transfer_row.h"

namespace {

size_t Lines(const std::string& text) {
  size_t lines = 0;
  for (char ch : text) lines += ch == '\n';
  return lines;
}

// Well-formed UTF-8 and no control byte but the line ends.
bool CleanUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    size_t extra = 0;
    if (lead < 0x80) {
      if ((lead < 0x20 && lead != '\n') || lead == 0x7F) return false;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      extra = 1;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      extra = 2;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      extra = 3;
    } else {
      return false;
    }
    for (size_t k = 1; k <= extra; ++k)
      if (i + k >= text.size() || (static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
    i += 1 + extra;
  }
  return true;
}

// The cells of CSV text, quotes taken off (RFC 4180).
std::vector<std::string> CsvCells(const std::string& csv) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (size_t i = 0; i < csv.size(); ++i) {
    const char ch = csv[i];
    if (quoted && ch == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
      cells.back() += '"';
      ++i;
    } else if (ch == '"') {
      quoted = !quoted;
    } else if (!quoted && (ch == ',' || ch == '\n')) {
      cells.emplace_back();
    } else {
      cells.back() += ch;
    }
  }
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string contents(reinterpret_cast<const char*>(data), size);
  std::vector<pcetrans::TransferRow> rows;
  std::string error;
  const bool whole = pcetrans::DecodeRecordFile(contents, &rows, &error);
  FUZZ_CHECK(rows.size() == size / kTransferRecordSize);
  FUZZ_CHECK(whole == (size % kTransferRecordSize == 0));
  FUZZ_CHECK(whole == error.empty());
  for (size_t i = 0; i < rows.size(); ++i) FUZZ_CHECK(rows[i].number == i + 1);

  const std::string table = pcetrans::FormatTable(rows);
  const std::string csv = pcetrans::FormatCsv(rows);
  const std::string json = pcetrans::FormatJson(rows);
  FUZZ_CHECK(Lines(table) == rows.size() + 2);
  FUZZ_CHECK(Lines(csv) == rows.size() + 1);
  FUZZ_CHECK(Lines(json) == (rows.empty() ? 1 : rows.size() + 2));
  FUZZ_CHECK(CleanUtf8(table));
  FUZZ_CHECK(CleanUtf8(csv));
  FUZZ_CHECK(CleanUtf8(json));
  // No CSV cell that a spreadsheet would run as a formula: a text never begins with a
  // formula sign (a number cell may be negative).
  for (const std::string& cell : CsvCells(csv)) {
    const bool number = cell.size() > 1 && cell[0] == '-' &&
                        cell.find_first_not_of("0123456789", 1) == std::string::npos;
    FUZZ_CHECK(number || cell.empty() ||
               std::string("=+-@\t\r").find(cell[0]) == std::string::npos);
  }
  return 0;
}
