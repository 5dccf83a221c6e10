#include "converter/command_line.h"

#include "runtime/command_line.h"

String255 ArgumentText(uint16_t index) {
  return ParamStr(index);
}

uint16_t ArgumentCount() {
  return ParamCount();
}
