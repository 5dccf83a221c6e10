// Where the converter's screen output goes: the door's print operations in a run, a
// recorder in tests. Each piece is printed on its own, so expansion and the carrier
// check happen per piece as the door does them.
#pragma once

#include "door/print.h"
#include "runtime/short_string.h"

struct OutputSink {
  void (*print)(const ShortStringBase& text);
  void (*printLine)(const ShortStringBase& text);
  void (*newLine)();
};

constexpr OutputSink kDoorOutput{&Print, &PrintLine, &PrintNewLine};

// One Print of a single blank per missing column, when `length` is below `width`.
inline void PrintPadding(const OutputSink& sink, uint8_t length, uint8_t width) {
  const ShortString<1> blank(" ");
  for (uint8_t n = length; n < width; ++n) sink.print(blank);
}
