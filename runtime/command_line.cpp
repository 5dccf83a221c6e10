#include "runtime/command_line.h"

#include "pc/dos_process.h"

uint16_t ParamCount() {
  return PcArgCount();
}

String255 ParamStr(uint16_t index) {
  String255 text;
  text.SetLength(PcArgText(index, text.Data(), text.Capacity()));
  return text;
}
