// The machine as a program meets it: a malformed configuration ends the run before it
// starts, and a wait that nothing could end ends it with a message instead of hanging.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "program_run.h"

namespace {

ProgramRun Probe(const TempDir& dir, const std::vector<std::string>& commands,
                 const std::map<std::string, std::string>& env) {
  return RunProgram(dir, commands, env, PC_HOST_PROBE, 10);
}

bool HasControlByte(const std::string& text) {
  for (char ch : text)
    if (static_cast<unsigned char>(ch) < 0x20 && ch != '\n') return true;
  return false;
}

struct BadVariable {
  const char* name;
  const char* value;
  const char* message;
};

TEST(MachineRunTest, AMalformedVariableEndsTheRunWithLevel255BeforeItStarts) {
  const BadVariable cases[] = {
      {"PCSIM_COM1", "16550X", "PCSIM: PCSIM_COM1=\"16550X\": unknown UART type"},
      {"PCSIM_COM2", "16550A,irq=99", "PCSIM: PCSIM_COM2=\"16550A,irq=99\": irq \"99\""},
      {"PCSIM_TIME", "fast", "PCSIM: PCSIM_TIME=\"fast\": not virtual or real"},
      {"PCSIM_CLOCK", "\x1b[2J", "PCSIM: PCSIM_CLOCK=\"\\x1B[2J\": not YYYY-MM-DD HH:MM:SS"},
      {"PCSIM_CLOCK", "2263-01-01 00:00:00", "DOS dates run from 1980-01-01 to 2107-12-31"},
      {"PCSIM_LINE1", "modem", "PCSIM: PCSIM_LINE1=\"modem\": not a connection"},
      {"PCSIM_TRACE", "/nonexistent/dir/trace", "PCSIM: PCSIM_TRACE: cannot write"},
      // A pipe that nobody reads: refused at once instead of waiting for a reader.
      {"PCSIM_TRACE", "nobody.fifo", "PCSIM: PCSIM_TRACE: cannot write \"nobody.fifo\""},
      {"PCSIM_CAPTURE1", "nobody.fifo", "PCSIM: PCSIM_CAPTURE1: nobody.fifo: cannot be written"},
      {"PCSIM_LINE1", "script:/nonexistent/caller.txt", "PCSIM: PCSIM_LINE1: /nonexistent"},
      // A serial device must be a terminal; a pipe is not opened at all (nor waited on).
      {"PCSIM_LINE1", "device:/dev/null", "PCSIM: PCSIM_LINE1: /dev/null: is a character device"},
      {"PCSIM_LINE1", "device:nobody.fifo", "PCSIM: PCSIM_LINE1: nobody.fifo: is a pipe"},
  };
  for (const BadVariable& c : cases) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir.path() + "/nobody.fifo").c_str(), 0600), 0);
    const ProgramRun run = Probe(dir, {"text:ran", "write:FILE.TXT:3"}, {{c.name, c.value}});
    EXPECT_EQ(run.exitLevel, 255) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_FALSE(HasControlByte(run.err)) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_FALSE(dir.Exists("FILE.TXT")) << c.name;
    EXPECT_FALSE(dir.Exists(".pcsim-screen")) << c.name;
  }
}

TEST(MachineRunTest, AWaitThatNoEventCanEndEndsTheRunNamingWhatItWaitedOn) {
  TempDir dir;
  // Nothing answers at 3EDh (COM3 is none by default: all ones), so bit 0 never clears.
  const ProgramRun run =
      Probe(dir, {"text:before", "wait:3ED:01", "exit:3"}, {{"PCSIM_TIME", "virtual"}});
  EXPECT_EQ(run.exitLevel, 255);
  EXPECT_NE(run.err.find("PCSIM: deadlock at "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the program waits on port 3EDh"), std::string::npos) << run.err;
  EXPECT_EQ(run.screen.RowText(1), "before");  // the machine's output is still written out

  const ProgramRun idle = Probe(dir, {"release:5000", "exit:3"}, {{"PCSIM_TIME", "virtual"}});
  EXPECT_EQ(idle.exitLevel, 255);
  EXPECT_NE(idle.err.find("without reading a port or the clock"), std::string::npos) << idle.err;
}

TEST(MachineRunTest, WaitsOnTheClockOrAFewIdleReleasesAreNoDeadlock) {
  TempDir dir;
  const ProgramRun run =
      Probe(dir, {"ticks:2000", "release:500", "exit:3"}, {{"PCSIM_TIME", "virtual"}});
  EXPECT_EQ(run.exitLevel, 3);
  EXPECT_EQ(run.err, "");
}

// A program that ends with an IRQ unmasked and a UART's interrupts on is traced: the next
// program would meet interrupts that nobody serves.
TEST(MachineRunTest, TheTraceNamesWhatAProgramLeftChangedAtItsEnd) {
  TempDir dir;
  const std::map<std::string, std::string> env = {{"PCSIM_TRACE", "trace.txt"}};
  const ProgramRun left = Probe(dir, {"out:21:E8", "out:3F9:0D", "exit:3"}, env);
  EXPECT_EQ(left.exitLevel, 3);
  const std::string trace = dir.Read("trace.txt");
  EXPECT_NE(trace.find(" at exit: the first controller's mask is E8h, at start F8h"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find(" at exit: COM1's IER is 0Dh, at start 00h"), std::string::npos) << trace;
  const ProgramRun restored =
      Probe(dir, {"out:21:E8", "out:3F9:0D", "out:21:F8", "out:3F9:00", "exit:3"}, env);
  EXPECT_EQ(restored.exitLevel, 3);
  EXPECT_EQ(dir.Read("trace.txt").find("at exit:"), std::string::npos) << dir.Read("trace.txt");
}

}  // namespace
