// Decoded transfer records as text: an aligned table for people, CSV (RFC 4180 quoting,
// LF line ends) or JSON (an array of objects, one a line) for programs. All output is
// UTF-8.
#pragma once

#include <string>
#include <vector>

#include "transfer_row.h"

namespace pcetrans {

enum class OutputFormat { Table, Csv, Json };

std::string FormatTable(const std::vector<TransferRow>& rows);
std::string FormatCsv(const std::vector<TransferRow>& rows);
std::string FormatJson(const std::vector<TransferRow>& rows);
std::string FormatRows(const std::vector<TransferRow>& rows, OutputFormat format);

// One CSV field: quoted (with quotes doubled) when it holds a comma, a quote, a line end or
// blanks at either end; otherwise as it is.
std::string CsvField(const std::string& text);
// One JSON string literal, quotes included.
std::string JsonString(const std::string& text);

}  // namespace pcetrans
