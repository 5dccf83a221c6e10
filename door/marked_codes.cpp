#include "door/marked_codes.h"

void ReplaceMarkedCodes(ShortStringBase& text, char marker, MarkedCodeReader readCode) {
  String255 input(text);
  String255 out;
  uint8_t start = 0;  // the text not yet copied begins here
  for (uint8_t at = 0; at < input.Length();) {
    if (input.At(at) != marker) {
      ++at;
      continue;
    }
    out.Append(input.Data() + start, static_cast<size_t>(at - start));
    uint8_t length = readCode(input, at, out);
    if (length == 0) {
      out.Append(marker);
      length = 1;
    }
    at = static_cast<uint8_t>(at + length);
    start = at;
  }
  out.Append(input.Data() + start, static_cast<size_t>(input.Length() - start));
  text.Assign(out);
}
