// Pieces the fuzz targets share: texts from the fuzzer's bytes, and a check that stops the
// run with a message when an invariant does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "runtime/short_string.h"

// Ends the run (a crash for the fuzzer, with the input saved) when `holds` is false.
#define FUZZ_CHECK(holds)                                                                \
  do {                                                                                   \
    if (!(holds)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #holds); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

// The next `count` bytes of the input (fewer at its end), moving past them.
struct FuzzInput {
  const uint8_t* data;
  size_t size;

  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  // A text of at most 255 characters: a length byte, then that many bytes (fewer at the
  // end of the input).
  String255 Text() {
    const uint8_t length = Byte();
    const size_t count = length < size ? length : size;
    String255 text(reinterpret_cast<const char*>(data), static_cast<uint8_t>(count));
    data += count;
    size -= count;
    return text;
  }
  // The rest of the input, cut to 255 characters.
  String255 Rest() {
    const size_t count = size < 255 ? size : 255;
    String255 text(reinterpret_cast<const char*>(data), static_cast<uint8_t>(count));
    data += size;
    size = 0;
    return text;
  }
};
