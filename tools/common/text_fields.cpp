#include "text_fields.h"

#include <cstdint>
#include <cstdio>

namespace toolcommon {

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

std::string Counted(size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace toolcommon
