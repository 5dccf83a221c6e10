// The caller script and the line capture: their text formats, bad lines included.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/host/devices/uart.h"
#include "pc/host/lines/caller_script.h"
#include "pc/host/lines/line_capture.h"
#include "pc/host/lines/script_line.h"
#include "tests/support/program_run.h"

namespace {

// The events as one text: "<nanos> <kind> <level or bytes>;" each, bytes as <count>x<hex>.
std::string Describe(const std::vector<CallerScriptEvent>& events) {
  static const char* const kNames[] = {"dcd", "dsr", "cts", "ri", "send"};
  std::string out;
  for (const CallerScriptEvent& event : events) {
    out += std::to_string(event.nanos) + " " + kNames[static_cast<int>(event.kind)];
    if (event.kind != CallerEventKind::Send) out += event.level ? " 1" : " 0";
    for (const CallerByteRun& run : event.bytes) {
      char text[24];
      std::snprintf(text, sizeof text, " %ux%02X", static_cast<unsigned>(run.count), run.byte);
      out += text;
    }
    out += ";";
  }
  return out;
}

TEST(CallerScriptTest, ReadsTimesEventsAndBytes) {
  struct Row {
    const char* text;
    const char* events;
  };
  const Row rows[] = {
      {"", ""},
      {"\n\n# a comment\n   \n\t# indented comment\n", ""},
      {"0s dcd 1\n", "0 dcd 1;"},
      {"300ns ri 1\n20us ri 0\n250ms cts 1\n1.5s dsr 1",
       "300 ri 1;20000 ri 0;250000000 cts 1;1500000000 dsr 1;"},
      {"1s send 41 0d 0A ff 7\n", "1000000000 send 1x41 1x0D 1x0A 1xFF 1x07;"},
      {"0s send 6000x41\n", "0 send 6000x41;"},
      {"0s send 41 3x42 43\n", "0 send 1x41 3x42 1x43;"},
      {"0s  \t dcd\t1  \r\n0s dcd 0\r\n", "0 dcd 1;0 dcd 0;"},
      {"0.000000001s ri 1\n0.5us ri 0\n1.25ms ri 1\n", "1 ri 1;500 ri 0;1250000 ri 1;"},
      {"9000000000s send 1\n", "9000000000000000000 send 1x01;"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::vector<CallerScriptEvent> events;
    std::string error;
    ASSERT_TRUE(ParseCallerScript(row.text, std::strlen(row.text), &events, &error)) << error;
    EXPECT_EQ(Describe(events), row.events);
  }
}

TEST(CallerScriptTest, BadLinesNameTheirLineNumber) {
  struct Row {
    const char* text;
    const char* error;
  };
  const Row rows[] = {
      {"0s dcd 1\nsoon dcd 1\n", "line 2: bad time \"soon\" (a number and s, ms, us or ns: 1.5s)"},
      {"12 dcd 1\n", "line 1: bad time \"12\" (a number and s, ms, us or ns: 1.5s)"},
      {"1.5ns ri 1\n", "line 1: bad time \"1.5ns\" (a number and s, ms, us or ns: 1.5s)"},
      {"1.s ri 1\n", "line 1: bad time \"1.s\" (a number and s, ms, us or ns: 1.5s)"},
      {".5s ri 1\n", "line 1: bad time \".5s\" (a number and s, ms, us or ns: 1.5s)"},
      {"1S ri 1\n", "line 1: bad time \"1S\" (a number and s, ms, us or ns: 1.5s)"},
      {"99999999999999999999s ri 1\n",
       "line 1: bad time \"99999999999999999999s\" (a number and s, ms, us or ns: 1.5s)"},
      {"2s dcd 1\n\n# x\n1s dcd 0\n", "line 4: time \"1s\" is before the line above"},
      {"1s\n", "line 1: no event after the time"},
      {"1s carrier 1\n", "line 1: unknown event \"carrier\" (dcd, dsr, cts, ri or send)"},
      {"1s DCD 1\n", "line 1: unknown event \"DCD\" (dcd, dsr, cts, ri or send)"},
      {"1s dcd\n", "line 1: dcd needs one level, 0 or 1"},
      {"1s cts 2\n", "line 1: cts needs one level, 0 or 1"},
      {"1s ri 1 0\n", "line 1: ri needs one level, 0 or 1"},
      {"1s send\n", "line 1: send needs at least one byte"},
      {"1s send 100\n", "line 1: bad byte \"100\" (hex 00 to FF, or <count>x<hex>)"},
      {"1s send 0x41\n", "line 1: bad byte \"0x41\" (hex 00 to FF, or <count>x<hex>)"},
      {"1s send 3x\n", "line 1: bad byte \"3x\" (hex 00 to FF, or <count>x<hex>)"},
      {"1s send x41\n", "line 1: bad byte \"x41\" (hex 00 to FF, or <count>x<hex>)"},
      {"1s send 4294967296x41\n",
       "line 1: bad byte \"4294967296x41\" (hex 00 to FF, or <count>x<hex>)"},
      {"1s send 4g\n", "line 1: bad byte \"4g\" (hex 00 to FF, or <count>x<hex>)"},
      {"1s send 41 # comment\n", "line 1: bad byte \"#\" (hex 00 to FF, or <count>x<hex>)"},
      {"1s send \x01\x7f\"\n",
       "line 1: bad byte \"\\x01\\x7F\\x22\" (hex 00 to FF, or <count>x<hex>)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::vector<CallerScriptEvent> events;
    std::string error;
    EXPECT_FALSE(ParseCallerScript(row.text, std::strlen(row.text), &events, &error));
    EXPECT_EQ(error, row.error);
  }
}

// The clock's range ends at 2^63 - 1 ns: a fraction may not carry a time past it, and the
// last time in range is read whole (found by fuzzing: the fraction was added unchecked).
TEST(CallerScriptTest, AFractionCannotCarryATimePastTheClock) {
  const char* const past[] = {"9223372036.854775808s dcd 0\n", "9223372036.854775817s dcd 0\n",
                              "9223372036854.775808ms dcd 0\n", "9223372036854775.808us ri 1\n"};
  for (const char* text : past) {
    SCOPED_TRACE(text);
    std::vector<CallerScriptEvent> events;
    std::string error;
    EXPECT_FALSE(ParseCallerScript(text, std::strlen(text), &events, &error));
    EXPECT_EQ(error.rfind("line 1: bad time", 0), 0u) << error;
  }
  const char last[] = "9223372036.854775807s dcd 1\n";
  std::vector<CallerScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseCallerScript(last, sizeof last - 1, &events, &error)) << error;
  EXPECT_EQ(events.at(0).nanos, 9223372036854775807ULL);
}

TEST(CallerScriptTest, ANulByteIsABadByteNotTheEndOfTheText) {
  const std::string text("0s dcd 1\n1s send 41\0 42\n", 24);
  std::vector<CallerScriptEvent> events;
  std::string error;
  EXPECT_FALSE(ParseCallerScript(text.data(), text.size(), &events, &error));
  EXPECT_EQ(error, "line 2: bad byte \"41\\x00\" (hex 00 to FF, or <count>x<hex>)");
}

TEST(CallerScriptTest, LoadNamesTheFileAndTheLine) {
  TempDir dir;
  const std::string path = dir.Write("caller.txt", "0s dcd 1\n0s dsr maybe\n");
  std::vector<CallerScriptEvent> events;
  std::string error;
  EXPECT_FALSE(HostScriptLine::Load(path, &events, &error));
  EXPECT_EQ(error, path + ", line 2: dsr needs one level, 0 or 1");
  EXPECT_FALSE(HostScriptLine::Load(dir.path() + "/missing.txt", &events, &error));
  EXPECT_EQ(error.rfind(dir.path() + "/missing.txt: cannot be read", 0), 0u) << error;
  EXPECT_FALSE(HostScriptLine::Load(dir.path(), &events, &error));  // a directory
  EXPECT_EQ(error.rfind(dir.path() + ": cannot be read", 0), 0u) << error;
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  events.clear();
  EXPECT_TRUE(HostScriptLine::Load(fifo, &events, &error));  // nobody writes: empty
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(HostScriptLine::Load("/dev/zero", &events, &error));  // no end
  EXPECT_EQ(error, "/dev/zero: longer than 16 MiB, too long for a caller script");
}

TEST(CallerScriptTest, HeldBackBytesQueueBehindEarlierOnes) {
  std::vector<CallerScriptEvent> events;
  std::string error;
  const std::string text = "1ms send 2x41\n2ms dcd 1\n3ms send 42\n";
  ASSERT_TRUE(ParseCallerScript(text.data(), text.size(), &events, &error));
  HostScriptLine line(events);
  uint8_t byte = 0;
  EXPECT_EQ(line.NextChangeNanos(), 1000000u);
  line.LineControl(0, true, false);  // RTS low
  line.Advance(5000000);
  EXPECT_EQ(line.ModemLines(), 0x01);
  EXPECT_EQ(line.NextChangeNanos(), UINT64_MAX);
  EXPECT_FALSE(line.TakeByte(&byte));
  line.LineControl(5000000, true, true);
  std::string taken;
  while (line.TakeByte(&byte)) taken += static_cast<char>(byte);
  EXPECT_EQ(taken, "AAB");
}

// The capture file: the levels and settings at start, every change, each byte at the end
// of its last stop bit, in the order they happen (a flush writes out the lines held).
TEST(LineCaptureTest, WritesEachEventInTheOrderItHappens) {
  TempDir dir;
  HostLineCapture capture;
  std::string error;
  ASSERT_TRUE(capture.Open(dir.path() + "/capture.txt", &error)) << error;
  HostUart uart(HostUartType::U16550A, 38400, "COM1", nullptr, nullptr, &capture);
  uart.Write(0, 0x41);
  uart.RunUntil(1000000);
  capture.Flush();
  EXPECT_EQ(dir.Read("capture.txt"), "0 dtr 1\n0 rts 1\n0 line 38400 8N1\n260416 tx 41\n");
  uart.Write(4, 0x09);  // RTS off
  uart.Write(4, 0x08);  // DTR off
  uart.Write(3, 0x80);
  uart.Write(0, 0x30);
  uart.Write(1, 0x00);
  uart.Write(3, 0x1A);  // 2400 7E1
  uart.Write(3, 0x5A);  // break on: not a change of the settings
  uart.Write(3, 0x1A);
  uart.Write(3, 0x1E);  // 7E2
  uart.Write(0, 0x0D);
  uart.RunUntil(10000000);
  capture.Flush();
  EXPECT_EQ(dir.Read("capture.txt"),
            "0 dtr 1\n0 rts 1\n0 line 38400 8N1\n260416 tx 41\n1000000 rts 0\n1000000 dtr 0\n"
            "1000000 line 2400 7E1\n1000000 line 2400 7E2\n5583333 tx 0D\n");
}

TEST(LineCaptureTest, AnUnwritablePathIsAnError) {
  TempDir dir;
  HostLineCapture capture;
  std::string error;
  EXPECT_FALSE(capture.Open(dir.path() + "/no/such/dir/capture.txt", &error));
  EXPECT_EQ(error.rfind(dir.path() + "/no/such/dir/capture.txt: cannot be written", 0), 0u);
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  HostLineCapture unread;
  EXPECT_FALSE(unread.Open(fifo, &error));  // nobody reads it: an error, not a wait
  EXPECT_EQ(error, fifo + ": cannot be written (No such device or address)");
}

}  // namespace
