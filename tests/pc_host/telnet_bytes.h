// Bytes of the telnet tests written as hex text, "FF FD 18", both ways.
#pragma once

#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline std::vector<uint8_t> TelnetBytes(const std::string& hex) {
  std::vector<uint8_t> bytes;
  const char* at = hex.c_str();
  char* end = nullptr;
  for (unsigned long value = std::strtoul(at, &end, 16); end != at;
       value = std::strtoul(at, &end, 16)) {
    bytes.push_back(static_cast<uint8_t>(value));
    at = end;
  }
  return bytes;
}

inline std::string TelnetHex(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t byte : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    if (!text.empty()) text += ' ';
    text += digits;
  }
  return text;
}
