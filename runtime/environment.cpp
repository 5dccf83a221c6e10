#include "runtime/environment.h"

#include "pc/dos_process.h"

String255 GetEnv(const char* name) {
  String255 text;
  text.SetLength(PcEnvText(name, text.Data(), text.Capacity()));
  return text;
}
