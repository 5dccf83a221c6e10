// Code page 437 text as UTF-8, every byte shown by its glyph, so that control bytes in a
// record never reach a terminal or break a CSV or JSON line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace toolcommon {

// 0x00 becomes a blank, 0x01..0x1F and 0x7F their PC glyphs (☺ ... ▼, ⌂), 0xFF a no-break
// space.
std::string Cp437ToUtf8(const uint8_t* bytes, size_t count);

// Number of characters (code points) in UTF-8 text, for lining up columns.
size_t Utf8Width(const std::string& text);

}  // namespace toolcommon
