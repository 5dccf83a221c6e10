// Code page 437 bytes as UTF-8 text, each byte its glyph (0x00 a blank, 0x01 ☺ ... 0x7F ⌂,
// 0xFF a no-break space), for building expected screen text. The glyphs are pcetrans's,
// which takes them from the simulated PC's own table.
#pragma once

#include <string>

std::string Cp437ToUtf8(const std::string& bytes);
