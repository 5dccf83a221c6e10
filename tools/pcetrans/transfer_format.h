// Decoded transfer records as text: an aligned table for people, CSV (RFC 4180 quoting,
// LF line ends) or JSON (an array of objects, one a line) for programs. All output is
// UTF-8. Rows are formatted one at a time, so that any number of them can be shown.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tool_arguments.h"
#include "transfer_row.h"

namespace pcetrans {

using OutputFormat = toolcommon::OutputFormat;

// Formats rows in order: Header(), then Row() for each, then End(). A table's columns are
// as wide as their titles until FitTo() or FitAnyRecord() widens them.
class RowFormatter {
 public:
  static constexpr size_t kColumnCount = 8;

  explicit RowFormatter(OutputFormat format);

  // Widens the table's columns for `row`, so that it lines up with the others.
  void FitTo(const TransferRow& row);
  // Widens the table's columns for the widest record the layout can hold, for rows that
  // are not known beforehand.
  void FitAnyRecord();

  std::string Header() const;
  std::string Row(const TransferRow& row);
  std::string End() const;

 private:
  OutputFormat format_;
  std::vector<size_t> widths_;
  size_t rows_ = 0;
};

std::string FormatTable(const std::vector<TransferRow>& rows);
std::string FormatCsv(const std::vector<TransferRow>& rows);
std::string FormatJson(const std::vector<TransferRow>& rows);
std::string FormatRows(const std::vector<TransferRow>& rows, OutputFormat format);

}  // namespace pcetrans
