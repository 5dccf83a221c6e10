#include "cp437_text.h"

#include <cstdint>
#include <string>

#include "cp437_utf8.h"

std::string Cp437ToUtf8(const std::string& bytes) {
  return toolcommon::Cp437ToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
