// The rebuild that pipe and @X colour codes share: a text copied with every code that
// begins with its marker character replaced.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

// Looks at the marker at `at` in `text`. For a code it appends the code's replacement to
// `out` and returns the code's length; otherwise it returns 0.
using MarkedCodeReader = uint8_t (*)(const ShortStringBase& text, uint8_t at, ShortStringBase& out);

// Replaces every code that `readCode` finds at a `marker` in `text`; a marker that starts no
// code stays as it is. The rebuilt text is cut at 255 characters, then to the capacity of
// `text`.
void ReplaceMarkedCodes(ShortStringBase& text, char marker, MarkedCodeReader readCode);
