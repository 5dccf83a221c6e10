#include "cp437_utf8.h"

#include "pc/host/console/cp437_table.h"

namespace toolcommon {

std::string Cp437ToUtf8(const uint8_t* bytes, size_t count) {
  std::string out;
  out.reserve(count * 3);
  for (size_t i = 0; i < count; ++i) {
    const Utf8Glyph& glyph = kCp437Utf8.glyphs[bytes[i]];
    out.append(glyph.bytes, glyph.length);
  }
  return out;
}

size_t Utf8Width(const std::string& text) {
  size_t width = 0;
  for (char ch : text)
    if ((static_cast<uint8_t>(ch) & 0xC0) != 0x80) ++width;
  return width;
}

}  // namespace toolcommon
