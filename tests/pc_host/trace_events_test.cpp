// The table of trace events: each event with a format of its own and a meaning, and the
// compile-time check that holds a call's arguments to its event's format.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pc/host/machine/trace_events.h"

namespace {

TEST(TraceEvents, EachEventHasItsOwnFormatAndAMeaning) {
  std::set<std::string> formats;
  for (const HostTraceEntry& entry : kHostTraceEvents) {
    const std::string format = entry.format;
    EXPECT_TRUE(formats.insert(format).second) << "two events write " << format;
    EXPECT_FALSE(std::string(entry.meaning).empty()) << format;
    EXPECT_EQ(format.find('\n'), std::string::npos) << "one line an event: " << format;
  }
}

TEST(TraceEvents, TheFormatCheckTakesOnlyArgumentsThatFit) {
  const struct {
    const char* format;
    const char* kinds;
    bool fits;
  } rows[] = {
      {"%s: byte %02Xh written", "si", true},
      {"interrupt %02Xh: vector %04X:%04X", "iii", true},
      {"COM%d's %s", "is", true},
      {"%s: %u bps", "si", true},
      {"no conversion, 100%% sure", "", true},
      {"%s: byte %02Xh written", "s", false},    // one argument short
      {"%s: byte %02Xh written", "sii", false},  // one too many
      {"%s: byte %02Xh written", "is", false},   // a number for the text
      {"a wide %llu", "i", false},               // length modifiers are not carried
      {"a pointer %p", "i", false},
      {"cut short %", "", false},
      {"cut short %02", "i", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(HostTraceFormatTakes(row.format, row.kinds), row.fits) << row.format;
}

TEST(TraceEvents, ArgumentsAreTextsOrIntegersNoWiderThanInt) {
  EXPECT_EQ(HostTraceKindOf<const char*>(), 's');
  EXPECT_EQ(HostTraceKindOf<char*>(), 's');
  EXPECT_EQ(HostTraceKindOf<uint8_t>(), 'i');
  EXPECT_EQ(HostTraceKindOf<uint32_t>(), 'i');
  EXPECT_EQ(HostTraceKindOf<int>(), 'i');
  EXPECT_EQ(HostTraceKindOf<uint64_t>(), '?');
  EXPECT_EQ(HostTraceKindOf<double>(), '?');
}

}  // namespace
