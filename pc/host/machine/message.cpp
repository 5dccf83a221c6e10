// The simulated PC's own messages: escaped text and the fatal end of a run.
#include "pc/host/machine/message.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>

namespace {
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;
constexpr uint8_t kFatalLevel = 255;

// The process's way to end a run, as the program's binding names it.
HostFatalEnd fatalEnd = {nullptr, nullptr};

void WriteNote(const char* format, va_list arguments) {
  std::fputs("PCSIM: ", stderr);
  std::vfprintf(stderr, format, arguments);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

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

void HostSetFatalEnd(const HostFatalEnd& end) {
  fatalEnd = end;
}

void HostFatal(const char* format, ...) {
  // The screen goes out first, so that the message comes below its last line: on a live
  // terminal the screen's finish would otherwise draw over it or clear it away.
  if (fatalEnd.beforeMessage != nullptr) fatalEnd.beforeMessage();
  va_list arguments;
  va_start(arguments, format);
  WriteNote(format, arguments);
  va_end(arguments);
  if (fatalEnd.exit != nullptr) fatalEnd.exit(kFatalLevel);
  _exit(kFatalLevel);
}

void HostNote(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WriteNote(format, arguments);
  va_end(arguments);
}
