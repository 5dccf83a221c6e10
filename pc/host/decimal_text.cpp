#include "decimal_text.h"

bool HostReadDecimal(const std::string& text, size_t mostDigits, uint32_t* value) {
  if (text.empty() || text.size() > mostDigits) return false;
  uint32_t result = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    result = result * 10 + static_cast<uint32_t>(ch - '0');
  }
  *value = result;
  return true;
}
