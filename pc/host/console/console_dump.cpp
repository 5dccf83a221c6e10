// Writing the screen dump file.
#include "pc/host/console/console_dump.h"

#include <cstdio>
#include <string>

// Builds the whole dump in memory, rows in screen order wherever the ring's top lies, and opens
// the file only then, so that one write and the close decide the result.
bool ConsoleWriteDump(const ConsoleScreen& screen, const char* path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t row = 0; row < kPcScreenRows; ++row) {
    screen.AppendRowUtf8(&text, row, false);
    text.push_back('\n');
  }
  for (uint8_t row = 0; row < kPcScreenRows; ++row) {
    const uint8_t* attrs = screen.AttrsOf(row);
    for (uint8_t column = 0; column < kPcScreenColumns; ++column) {
      // High nibble first: attribute 1Fh goes out as "1F".
      text.push_back(kHex[attrs[column] >> 4]);
      text.push_back(kHex[attrs[column] & 0x0F]);
    }
    text.push_back('\n');
  }
  text += std::to_string(screen.column + 1) + " " + std::to_string(screen.row + 1) + "\n";
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose stands first so that it runs even after a short write; its own result counts because
  // buffered bytes may fail only then.
  return std::fclose(file) == 0 && written;
}
