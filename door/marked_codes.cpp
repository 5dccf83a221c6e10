#include "door/marked_codes.h"

void ReplaceMarkedCodes(ShortStringBase& text, char marker, MarkedCodeReader readCode) {
  String255 out;
  uint8_t start = 0;  // the text not yet copied begins here
  for (uint8_t at = 0; at < text.Length();) {
    if (text.At(at) != marker) {
      ++at;
      continue;
    }
    out.Append(text.Data() + start, static_cast<size_t>(at - start));
    uint8_t length = readCode(text, at, out);
    if (length == 0) {
      out.Append(marker);
      length = 1;
    }
    at = static_cast<uint8_t>(at + length);
    start = at;
  }
  out.Append(text.Data() + start, static_cast<size_t>(text.Length() - start));
  text.Assign(out);
}
