// Texts of the tools' output: fields of their machine-readable forms, CSV (RFC 4180
// quoting) and JSON, and counts in their messages.
#pragma once

#include <cstddef>
#include <string>

namespace toolcommon {

// One CSV field: quoted (with quotes doubled) when it holds a comma, a quote, a line end or
// blanks at either end; otherwise as it is.
std::string CsvField(const std::string& text);
// One CSV field of text that a caller may choose (a file name): a text that a spreadsheet
// would take for a formula (beginning with "=", "+", "-", "@", a tab or a carriage
// return) gets a leading apostrophe, so that it stays text; then as CsvField().
std::string CsvTextField(const std::string& text);
// One JSON string literal, quotes included.
std::string JsonString(const std::string& text);
// A count with its noun, plural from 2 on and for none: "1 line", "3 lines", "0 bytes".
std::string Counted(size_t count, const char* noun);

}  // namespace toolcommon
