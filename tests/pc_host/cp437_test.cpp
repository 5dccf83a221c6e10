// Spot checks of the code page 437 glyph table against the character generator's glyphs.
#include <gtest/gtest.h>

#include <string>

#include "pc/host/console/cp437_table.h"

namespace {

struct GlyphCase {
  uint8_t ch;
  const char* utf8;
};

TEST(Cp437Test, GlyphsAsUtf8) {
  const GlyphCase cases[] = {
      {0x00, " "}, {0x01, "☺"},      {0x07, "•"}, {0x0A, "◙"}, {0x1B, "←"}, {0x1E, "▲"},
      {0x1F, "▼"}, {0x20, " "},      {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"},
      {0x9B, "¢"}, {0xB0, "░"},      {0xB3, "│"}, {0xC4, "─"}, {0xC9, "╔"}, {0xCD, "═"},
      {0xDA, "┌"}, {0xDB, "█"},      {0xE1, "ß"}, {0xE3, "π"}, {0xF8, "°"}, {0xFA, "·"},
      {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const GlyphCase& c : cases) {
    const Utf8Glyph& glyph = kCp437Utf8.glyphs[c.ch];
    EXPECT_EQ(std::string(glyph.bytes, glyph.length), c.utf8) << std::hex << int(c.ch);
  }
}

TEST(Cp437Test, EveryByteHasAPrintableGlyph) {
  for (int ch = 0; ch < 256; ++ch) {
    const char16_t code = kCp437ToUnicode[ch];
    EXPECT_TRUE(code >= 0x20 && code != 0x7F && (code < 0x80 || code >= 0xA0)) << ch;
  }
}

}  // namespace
