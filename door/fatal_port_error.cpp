#include "door/door_init.h"
#include "pc/console.h"
#include "runtime/halt.h"
#include "runtime/number_text.h"

namespace {
void ConsoleText(const char* text) {
  while (*text != '\0') PcConsoleWrite(static_cast<uint8_t>(*text++));
}
}  // namespace

void FatalPortError(const char* message, uint8_t code) {
  ConsoleText("\r\n");
  ConsoleText(message);
  ConsoleText("\a\r\n");
  ShortString<20> line("Error code: ");
  AppendDecimal(line, code);
  line.Append("\r\n");
  for (uint8_t i = 0; i < line.Length(); ++i) PcConsoleWrite(static_cast<uint8_t>(line.At(i)));
  Halt(code);
}
