#include "door/console_text.h"
#include "door/door_init.h"
#include "runtime/halt.h"
#include "runtime/number_text.h"

void FatalPortError(const char* message, uint8_t code) {
  ConsoleText("\r\n");
  ConsoleText(message);
  ConsoleLine("\a");
  ShortString<20> line("Error code: ");
  AppendDecimal(line, code);
  ConsoleText(line);
  ConsoleText("\r\n");
  Halt(code);
}
