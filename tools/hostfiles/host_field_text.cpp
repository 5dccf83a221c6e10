#include "host_field_text.h"

#include <cerrno>
#include <cstdlib>

namespace vxhost {

namespace {

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// The entry of a list that "I=VALUE" names, and its value.
bool ListEntryOf(const HostField& list, const std::string& value, HostField* entry,
                 std::string* entryValue, std::string* error) {
  const size_t eq = value.find('=');
  long long index = -1;
  std::string ignored;
  if (eq == std::string::npos ||
      !ParseNumber(value.substr(0, eq), 0, list.count - 1, &index, &ignored)) {
    *error = std::string("--") + list.option + " wants I=TEXT with I from 0 to " +
             std::to_string(list.count - 1);
    return false;
  }
  *entry = ListEntry(list, static_cast<uint8_t>(index));
  *entryValue = value.substr(eq + 1);
  return true;
}

}  // namespace

bool ParseNumber(const std::string& text, long long low, long long high, long long* value,
                 std::string* error) {
  const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  const bool decimal =
      text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
  errno = 0;
  char* end = nullptr;
  const long long n = decimal ? std::strtoll(text.c_str(), &end, 10) : 0;
  if (!decimal || errno != 0 || n < low || n > high) {
    *error = "\"" + text + "\" is not a number from " + std::to_string(low) + " to " +
             std::to_string(high);
    return false;
  }
  *value = n;
  return true;
}

bool Unescape(const std::string& text, std::string* bytes, std::string* error) {
  bytes->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (ch != '\\' || (next != '\\' && next != 'e' && next != 'x')) {
      bytes->push_back(ch);  // a backslash before anything else is itself (C:\PCE\)
      continue;
    }
    ++i;
    if (next == '\\') {
      bytes->push_back('\\');
    } else if (next == 'e') {
      bytes->push_back('\x1b');
    } else if (i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      bytes->push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else {
      *error = "\\x wants two hex digits in \"" + text + "\"";
      return false;
    }
  }
  return true;
}

std::string Escape(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    char next = i + 1 < bytes.size() ? bytes[i + 1] : '\0';
    if (b == '\\') {
      out += (next == '\\' || next == 'e' || next == 'x') ? "\\\\" : "\\";
    } else if (b == 0x1b) {
      out += "\\e";
    } else if (b >= 0x20 && b < 0x7f) {
      out.push_back(static_cast<char>(b));
    } else {
      out += "\\x";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

bool SetField(std::vector<uint8_t>& record, size_t base, const HostField& field,
              const std::string& value, std::string* error) {
  if (field.count > 1) {
    HostField entry;
    std::string entryValue;
    return ListEntryOf(field, value, &entry, &entryValue, error) &&
           SetField(record, base, entry, entryValue, error);
  }
  uint8_t* at = record.data() + base + field.offset;
  long long n = 0;
  switch (field.type) {
    case FieldType::Text: {
      std::string bytes;
      if (!Unescape(value, &bytes, error)) return false;
      if (bytes.size() > field.capacity) {
        *error = std::string("--") + field.option + " holds at most " +
                 std::to_string(field.capacity) + " characters";
        return false;
      }
      at[0] = static_cast<uint8_t>(bytes.size());
      for (size_t i = 0; i < bytes.size(); ++i) at[1 + i] = static_cast<uint8_t>(bytes[i]);
      return true;
    }
    case FieldType::U8:
      if (!ParseNumber(value, 0, 255, &n, error)) return false;
      at[0] = static_cast<uint8_t>(n);
      return true;
    case FieldType::U16:
    case FieldType::I16:
      if (!ParseNumber(value, field.type == FieldType::U16 ? 0 : -32768,
                       field.type == FieldType::U16 ? 65535 : 32767, &n, error))
        return false;
      at[0] = static_cast<uint8_t>(n & 0xFF);
      at[1] = static_cast<uint8_t>((n >> 8) & 0xFF);
      return true;
    case FieldType::I32:
      if (!ParseNumber(value, -2147483648LL, 2147483647LL, &n, error)) return false;
      for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>((n >> (8 * i)) & 0xFF);
      return true;
  }
  return false;
}

std::string FieldText(const std::vector<uint8_t>& record, size_t base, const HostField& field) {
  const uint8_t* at = record.data() + base + field.offset;
  switch (field.type) {
    case FieldType::Text: {
      size_t length = at[0] < field.capacity ? at[0] : field.capacity;
      return Escape(std::string(reinterpret_cast<const char*>(at + 1), length));
    }
    case FieldType::U8:
      return std::to_string(at[0]);
    case FieldType::U16:
      return std::to_string(at[0] | (at[1] << 8));
    case FieldType::I16:
      return std::to_string(static_cast<int16_t>(at[0] | (at[1] << 8)));
    case FieldType::I32: {
      uint32_t v = static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                   (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
      return std::to_string(static_cast<int32_t>(v));
    }
  }
  return "";
}

}  // namespace vxhost
