#include "converter/command_line.h"

#include "pc/dos_process.h"

String255 ArgumentText(uint16_t index) {
  String255 text;
  text.SetLength(PcArgText(index, text.Data(), text.Capacity()));
  return text;
}

uint16_t ArgumentCount() {
  return PcArgCount();
}
