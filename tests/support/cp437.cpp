// Code page 437 text as UTF-8, by the simulated PC's own glyph table.
#include <cstdint>
#include <string>

#include "pc/host/cp437_table.h"
#include "program_run.h"

std::string Cp437ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char ch : bytes) {
    const Utf8Glyph& glyph = kCp437Utf8.glyphs[static_cast<uint8_t>(ch)];
    out.append(glyph.bytes, glyph.length);
  }
  return out;
}
