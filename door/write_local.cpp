#include "door/write_local.h"

#include "door/local_ansi.h"

void WriteLocal(const ShortStringBase& text) {
  LocalAnsiText(text.Data(), text.Length());
}
