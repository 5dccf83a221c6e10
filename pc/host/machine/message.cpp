// The simulated PC's own messages: escaped text and notes on standard error.
#include "pc/host/machine/message.h"

#include <cstdarg>
#include <cstdio>

namespace {
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;

}  // namespace

void HostWriteNote(const char* format, va_list arguments) {
  std::fputs("PCSIM: ", stderr);
  std::vfprintf(stderr, format, arguments);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

std::string HostEscaped(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (byte >= kFirstPrintable && byte <= kLastPrintable) {
      out += ch;
      continue;
    }
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
  return out;
}

void HostNote(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  HostWriteNote(format, arguments);
  va_end(arguments);
}
