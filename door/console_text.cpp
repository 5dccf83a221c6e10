#include "door/console_text.h"

#include "pc/console.h"

void ConsoleText(const char* text) {
  while (*text != '\0') PcConsoleWrite(static_cast<uint8_t>(*text++));
}

void ConsoleText(const ShortStringBase& text) {
  for (uint8_t i = 0; i < text.Length(); ++i) PcConsoleWrite(static_cast<uint8_t>(text.At(i)));
}

void ConsoleLine(const char* text) {
  ConsoleText(text);
  ConsoleText("\r\n");
}
