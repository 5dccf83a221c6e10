// Remote runs of the converter on the simulated PC: a caller on line on COM1, the line a
// scripted caller (PCSIM_LINE1=script:...), everything the UART put on it captured
// (PCSIM_CAPTURE1). The capture is read back as bytes with the times they left and the
// DTR/RTS changes.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "door_run.h"

namespace {

using namespace door_run;

struct Capture {
  std::string bytes;
  std::vector<uint64_t> times;                          // when each byte left
  std::vector<std::pair<uint64_t, std::string>> lines;  // "dtr 1", "rts 0", "line ..."
};

Capture ReadCapture(const std::string& text) {
  Capture capture;
  std::istringstream in(text);
  uint64_t nanos;
  std::string event;
  while (in >> nanos >> event) {
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    if (event == "tx") {
      capture.bytes.push_back(static_cast<char>(std::stoi(rest, nullptr, 16)));
      capture.times.push_back(nanos);
    } else {
      capture.lines.emplace_back(nanos, event + " " + rest);
    }
  }
  return capture;
}

// The last level a modem line ("dtr", "rts") had in the capture.
std::string LastLevel(const Capture& capture, const std::string& line) {
  std::string level;
  for (const auto& event : capture.lines)
    if (event.second.compare(0, line.size() + 1, line + " ") == 0) level = event.second;
  return level;
}

// Times at which RTS went to `level` ("rts 0").
std::vector<uint64_t> TimesOf(const Capture& capture, const std::string& event) {
  std::vector<uint64_t> times;
  for (const auto& e : capture.lines)
    if (e.second == event) times.push_back(e.first);
  return times;
}

// Names F1000.ZIP, F1001.ZIP ...
std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("F" + std::to_string(1000 + i) + ".ZIP");
  return names;
}

// What a complete run of Names(count) sends: the banner, a report line a file, the totals
// (the texts as the converter's other tests give them, with the clock of RunProgram).
std::string ExpectedReport(int count) {
  const std::string rule(77, '-');
  std::string text = "." + rule + ".\r\n" +
                     "| DSZLOG-CONVERTER FOR PCEXPRESS 1.19+     v1.60     Sat 03/02/1996, "
                     "09:05:07 |\r\n" +
                     "|                   Made in 1996 by the VORTALIX developers         "
                     "          |\r\n" +
                     "`" + rule + "'\r\n";
  for (const std::string& name : Names(count))
    text += "      Download   \x1f       5000 bytes    -    1678 cps    -    " + name + "\r\n";
  char totals[400];
  std::snprintf(totals, sizeof totals,
                "| Total bytes D/L: %10d Total files D/L: %5d Average cps D/L : %6d |\r\n"
                "| Total bytes U/L:          0 Total files U/L:     0 Average cps U/L :      0 "
                "|\r\n"
                "| Total of bytes : %10d Errors/no good :     0 GSZ/DSZ/SUPER ZMODEM/ETC |\r\n",
                5000 * count, count, 1678, 5000 * count);
  return text + "." + rule + ".\r\n" + totals + "`" + rule + "'\r\n";
}

constexpr char kCallerOnLine[] = "0s dcd 1\n0s dsr 1\n0s cts 1\n";
constexpr uint64_t kSecond = 1000000000;

class RemoteRun : public ::testing::Test {
 protected:
  // A caller on line on COM1 (vxhost's options after kRemoteCaller's win), the caller's
  // script, and the machine's environment on top of `env`.
  ProgramRun Run(const std::string& script, const std::vector<std::string>& hostOptions = {},
                 const std::vector<std::string>& names = {"FILE.ZIP"},
                 std::map<std::string, std::string> env = {},
                 const std::vector<std::string>& switches = {}) {
    std::vector<std::string> options = kRemoteCaller;
    options.insert(options.end(), hostOptions.begin(), hostOptions.end());
    dirs.push_back(std::make_unique<TempDir>());
    TempDir& dir = *dirs.back();
    MakeNodeFiles(dir, 0, options);
    if (prepare) prepare(dir);
    dir.Write("caller.txt", script);
    env.emplace("PCSIM_TIME", "virtual");
    env.emplace("PCSIM_LINE1", "script:caller.txt");
    env.emplace("PCSIM_CAPTURE1", "cap.txt");
    env.emplace("PCSIM_TRACE", "trace.txt");
    ProgramRun run = RunDoor(dir, switches, names, env, program);
    capture = ReadCapture(dir.Exists("cap.txt") ? dir.Read("cap.txt") : "");
    trace = dir.Exists("trace.txt") ? dir.Read("trace.txt") : "";
    return run;
  }
  // The rows of the final screen as the caller's text: each row's characters in code page
  // 437 glyphs, CR LF after each, `insert` put in front of `before` where it appears.
  static std::string ScreenAsSent(const ProgramRun& run, const std::string& insert = "",
                                  const std::string& before = "") {
    std::string text;
    for (std::string row : run.screen.RowTexts()) {
      if (row.empty()) break;
      const size_t at = before.empty() ? std::string::npos : row.find(before);
      if (at != std::string::npos) row.insert(at, Cp437ToUtf8(insert));
      text += row + Cp437ToUtf8("\r\n");
    }
    return text;
  }
  // The DTR, RTS and line settings at the start of the capture are those at its end; the
  // machine found IER, LCR, MCR, the controllers' masks and the vectors as at start.
  void ExpectLinesAsAtStart() {
    EXPECT_EQ(trace.find("at exit:"), std::string::npos) << trace;
    ASSERT_GE(capture.lines.size(), 3u);
    EXPECT_EQ(capture.lines[0].second, "dtr 1");
    EXPECT_EQ(capture.lines[1].second, "rts 1");
    EXPECT_EQ(LastLevel(capture, "dtr"), "dtr 1") << "the caller is not hung up";
    EXPECT_EQ(LastLevel(capture, "rts"), "rts 1");
    EXPECT_EQ(LastLevel(capture, "line"), capture.lines[2].second);
  }

  // The directory of the last run; each run has a fresh one.
  TempDir& Dir() { return *dirs.back(); }

  std::vector<std::unique_ptr<TempDir>> dirs;
  Capture capture;
  std::string trace;  // the machine's trace of the last run
  // Run before each run's script is written, on its fresh directory.
  std::function<void(TempDir&)> prepare;
  // What runs instead of the converter, when not empty (a wrapper that starts it).
  std::string program;
};

// The screen's text as one line: a message that wrapped at the right edge reads whole.
std::string Unwrapped(const ProgramRun& run) {
  std::string text;
  for (const std::string& row : run.screen.rows) text += row;
  return text;
}

// The converter's own texts carry no codes; a file name with a pipe code shows the colour
// pass: ESC [0;31m for the caller with ANSI, nothing without.
TEST_F(RemoteRun, TheCallerReceivesExactlyTheExpandedTexts) {
  struct Case {
    const char* ansi;
    const char* colour;
  } cases[] = {{"1", "\x1b[0;31m"}, {"0", ""}};
  for (const Case& c : cases) {
    ProgramRun run = Run(kCallerOnLine, {"--ansi", c.ansi}, {"|04RED.ZIP", "PLAIN.TXT"});
    ASSERT_EQ(run.exitLevel, 0) << run.screen.Text();
    EXPECT_EQ(Cp437ToUtf8(capture.bytes), ScreenAsSent(run, c.colour, "RED.ZIP")) << c.ansi;
    EXPECT_NE(capture.bytes.find("PLAIN.TXT\r\n"), std::string::npos);
    ExpectLinesAsAtStart();
    EXPECT_FALSE(Dir().Exists("DSZ.LOG"));
  }
}

TEST_F(RemoteRun, NoCarrierAtTheOpenEndsWith99AndSendsNothing) {
  ProgramRun run = Run("0s dsr 1\n0s cts 1\n");
  EXPECT_EQ(run.exitLevel, 99);
  EXPECT_EQ(run.screen.Text(), "\nNo carrier...\nError code: 99\n");
  EXPECT_EQ(capture.bytes, "");
  ExpectLinesAsAtStart();
  EXPECT_TRUE(Dir().Exists("DSZ.LOG"));
  EXPECT_EQ(TimeLeftOf(Dir().Read("PCEDOOR.DA0")), 60) << "the drop file is written back";
}

// 200 report lines at 2400 bps take about 30 s; the caller hangs up after 5 s.
TEST_F(RemoteRun, ACarrierLostDuringALongRunEndsWith99KeepingWholeRecordsAndTheLog) {
  ProgramRun run = Run(std::string(kCallerOnLine) + "5s dcd 0\n", {}, Names(200),
                       {{"PCSIM_COM1", "16550A,baud=2400"}});
  EXPECT_EQ(run.exitLevel, 99);
  EXPECT_NE(Unwrapped(run).find("No carrier..., Exiting with error level 99."), std::string::npos)
      << run.screen.Text();
  ASSERT_TRUE(Dir().Exists("PCETRANS.1"));
  const size_t size = Dir().Read("PCETRANS.1").size();
  EXPECT_EQ(size % 102, 0u) << "whole records";
  EXPECT_GT(size, 0u);
  EXPECT_LT(size, 200u * 102) << "the run ended early";
  EXPECT_TRUE(Dir().Exists("DSZ.LOG")) << "the log is kept";
  ASSERT_FALSE(capture.times.empty());
  EXPECT_LT(capture.times.back(), 7 * kSecond) << "the output stops soon after the hang-up";
  ExpectLinesAsAtStart();
}

// No UART at the port's address, and the FOSSIL driver chosen where no FOSSIL answers.
TEST_F(RemoteRun, AnOpenThatFailsEndsWithTheLowByteOfItsCode) {
  struct Case {
    std::vector<std::string> options;
    const char* com1;
    int level;
  } cases[] = {{{}, "none", 202}, {{"--port-driver", "3"}, "16550A", 134}};
  for (const Case& c : cases) {
    ProgramRun run = Run(kCallerOnLine, c.options, {"FILE.ZIP"}, {{"PCSIM_COM1", c.com1}});
    EXPECT_EQ(run.exitLevel, c.level);
    EXPECT_EQ(run.screen.Text(),
              "\nFailed to open port...\nError code: " + std::to_string(c.level) + "\n");
    EXPECT_EQ(capture.bytes, "");
    EXPECT_TRUE(Dir().Exists("DSZ.LOG"));
    EXPECT_EQ(TimeLeftOf(Dir().Read("PCEDOOR.DA0")), 60) << "the drop file is written back";
  }
}

// The whole output reaches the caller only if every interrupt is ended at both controllers:
// a second controller left in service would hold IRQ 10 back after the first byte. A port
// on IRQ 2 is served as IRQ 9.
TEST_F(RemoteRun, APortOnIrq10FromTheNodeConfigurationSendsEverything) {
  struct Case {
    const char* uart;
    std::vector<std::string> options;
  } cases[] = {
      {"16550A,irq=10", {"--port-irq", "10", "--port-base", "1016"}},
      {"16450,base=2E8,irq=11", {"--port-irq", "11", "--port-base", "744"}},
      {"8250B", {}},  // the 8250B: no IER rewrite at the end of an interrupt
      // IRQ 2 of the bus arrives as IRQ 9: served there, not at the cascade input.
      {"16550A,irq=2", {"--port-irq", "2", "--port-base", "1016"}},
  };
  for (const Case& c : cases) {
    ProgramRun run = Run(kCallerOnLine, c.options, {"FILE.ZIP"}, {{"PCSIM_COM1", c.uart}});
    ASSERT_EQ(run.exitLevel, 0) << c.uart << "\n" << run.screen.Text();
    EXPECT_EQ(Cp437ToUtf8(capture.bytes), ScreenAsSent(run)) << c.uart;
    ExpectLinesAsAtStart();
  }
}

// 6000 bytes at 9600 bps arrive in 6.3 s; the 80 report lines and the rest take 7 s.
TEST_F(RemoteRun, AFloodingCallerIsHeldByRtsUntilTheExitFlushAndNoOutputIsLost) {
  ProgramRun run = Run(std::string(kCallerOnLine) + "0s send 6000x41\n", {}, Names(80),
                       {{"PCSIM_COM1", "16550A,baud=9600"}});
  ASSERT_EQ(run.exitLevel, 0) << run.screen.Text();
  const std::vector<uint64_t> drops = TimesOf(capture, "rts 0");
  const std::vector<uint64_t> rises = TimesOf(capture, "rts 1");
  ASSERT_EQ(drops.size(), 1u) << "RTS drops once";
  // The 4001st byte's last bit: 40010 bits at 9600 bps, 4.17 s.
  EXPECT_GT(drops[0], 4 * kSecond);
  EXPECT_LT(drops[0], 4 * kSecond + kSecond / 4);
  ASSERT_EQ(rises.size(), 2u) << "at start and at the exit's flush";
  // The exit's flush follows the drain, which ends once the last byte is in the UART.
  EXPECT_GT(rises[1] + kSecond / 100, capture.times.back()) << "raised at the exit";
  EXPECT_EQ(Cp437ToUtf8(capture.bytes), Cp437ToUtf8(ExpectedReport(80)));
}

// More output than the ring holds, so that the run waits for room until CTS rises.
TEST_F(RemoteRun, WithCtsLowNothingLeavesUntilItRises) {
  ProgramRun run = Run("0s dcd 1\n0s dsr 1\n2s cts 1\n", {}, Names(80));
  ASSERT_EQ(run.exitLevel, 0) << run.screen.Text();
  ASSERT_FALSE(capture.times.empty());
  EXPECT_GT(capture.times.front(), 2 * kSecond);
  EXPECT_EQ(Cp437ToUtf8(capture.bytes), Cp437ToUtf8(ExpectedReport(80)));
  ExpectLinesAsAtStart();
}

}  // namespace

namespace {

// At 2400 bps the whole report (about 1,200 bytes, 5 s) is still queued when the converter
// ends; the exit waits while it leaves instead of cutting it off after 10 ticks.
// At 50 bps the report needs over four minutes of machine time: the exit's wait gives its
// time slice away between polls, so in virtual time it takes no real time either (a wait
// that spins runs into the run's time limit).
TEST_F(RemoteRun, TheExitWaitsWhileTheReportLeavesAtALowRate) {
  const struct {
    const char* uart;
    uint64_t lastByteAfter;
  } cases[] = {{"16550A,baud=2400", 4 * kSecond}, {"16550A,baud=50", 200 * kSecond}};
  for (const auto& c : cases) {
    ProgramRun run = Run(kCallerOnLine, {}, Names(6), {{"PCSIM_COM1", c.uart}});
    ASSERT_EQ(run.exitLevel, 0) << c.uart << "\n" << run.screen.Text();
    EXPECT_EQ(Cp437ToUtf8(capture.bytes), Cp437ToUtf8(ExpectedReport(6))) << c.uart;
    EXPECT_GT(capture.times.back(), c.lastByteAfter) << c.uart;
    ExpectLinesAsAtStart();
  }
}

// The whole report fits in the ring, so the converter is done at once and the exit waits
// for the bytes. CTS dropping for good stops them: the wait ends 10 ticks after the last
// byte left, and the close discards the rest. A carrier lost during the wait ends it too.
TEST_F(RemoteRun, TheExitStopsWaitingWhenCtsHoldsTheOutputOrTheCarrierIsGone) {
  struct Case {
    const char* script;
    uint64_t lastByteBefore;
  } cases[] = {
      {"0s dcd 1\n0s dsr 1\n0s cts 1\n1s cts 0\n", 1 * kSecond + kSecond / 10},
      {"0s dcd 1\n0s dsr 1\n0s cts 1\n3s dcd 0\n", 3 * kSecond + kSecond / 10},
  };
  for (const Case& c : cases) {
    ProgramRun run = Run(c.script, {}, Names(6), {{"PCSIM_COM1", "16550A,baud=2400"}});
    EXPECT_EQ(run.exitLevel, 0) << c.script << "\n" << run.screen.Text();
    const std::string expected = ExpectedReport(6);
    EXPECT_LT(capture.bytes.size(), expected.size()) << c.script;
    EXPECT_EQ(capture.bytes, expected.substr(0, capture.bytes.size())) << c.script;
    ASSERT_FALSE(capture.times.empty());
    EXPECT_LT(capture.times.back(), c.lastByteBefore) << c.script;
    ExpectLinesAsAtStart();
  }
}

// A caller who hangs up while CTS holds the output back: with the carrier check (the
// default) the wait for room ends the run with 99; with -C the run waits for CTS and ends.
TEST_F(RemoteRun, ACarrierLostWhileWaitingForRoomEndsTheRunUnlessMinusC) {
  const std::string script = "0s dcd 1\n0s dsr 1\n1s dcd 0\n4s cts 1\n";
  struct Case {
    std::vector<std::string> switches;
    int level;
  } cases[] = {{{}, 99}, {{"-C"}, 0}};
  for (const Case& c : cases) {
    ProgramRun run = Run(script, {}, Names(80), {}, c.switches);
    EXPECT_EQ(run.exitLevel, c.level) << run.screen.Text();
    if (c.level == 99) {
      EXPECT_NE(Unwrapped(run).find("No carrier..., Exiting with error level 99."),
                std::string::npos)
          << run.screen.Text();
      EXPECT_EQ(capture.bytes, "") << "CTS never rose while the run lasted";
      EXPECT_TRUE(Dir().Exists("DSZ.LOG"));
    } else {
      EXPECT_EQ(capture.bytes.substr(0, 1), ".");
      EXPECT_GT(capture.times.front(), 4 * kSecond);
    }
    ExpectLinesAsAtStart();
  }
}

}  // namespace

namespace {

// A run-time error (the record file on a full disk) is reported to the caller too: the
// colour set (ANSI only), the clear-screen sequence (always), then the report's lines.
TEST_F(RemoteRun, TheRunTimeErrorReportReachesTheCaller) {
  prepare = [](TempDir& dir) {
    ASSERT_EQ(symlink("/dev/full", (dir.path() + "/PCETRANS.1").c_str()), 0);
  };
  struct Case {
    const char* ansi;
    const char* beforeReport;
  } cases[] = {{"1", "\x1b[0;37;40m\x1b[2J"}, {"0", "\r\n\x1b[2J"}};
  for (const Case& c : cases) {
    ProgramRun run = Run(kCallerOnLine, {"--ansi", c.ansi});
    EXPECT_EQ(run.exitLevel, 101) << run.screen.Text();
    const size_t report = capture.bytes.find(c.beforeReport);
    ASSERT_NE(report, std::string::npos) << c.ansi;
    EXPECT_EQ(capture.bytes.find("\x1b[0;37;40m"), c.ansi[0] == '1' ? report : std::string::npos);
    EXPECT_NE(capture.bytes.find("  VEZIrU has intercepted a run-time error!\r\n", report),
              std::string::npos);
    EXPECT_NE(capture.bytes.find("  I/O ERROR: Disk write error\r\n", report), std::string::npos);
    ExpectLinesAsAtStart();
  }
}

// ---- Through a resident FOSSIL (PortDriverType 3, PCSIM_FOSSIL) -------------------------

const std::vector<std::string> kFossilDriver = {"--port-driver", "3"};

TEST_F(RemoteRun, ThroughTheFossilTheCallerReceivesWhatTheUartDriverSends) {
  ASSERT_EQ(Run(kCallerOnLine, {}, Names(3)).exitLevel, 0);
  const std::string uart = capture.bytes;
  ProgramRun run = Run(kCallerOnLine, kFossilDriver, Names(3), {{"PCSIM_FOSSIL", "1"}});
  ASSERT_EQ(run.exitLevel, 0) << run.screen.Text();
  EXPECT_EQ(capture.bytes, uart);
  EXPECT_EQ(capture.bytes, ExpectedReport(3));
  ExpectLinesAsAtStart();
}

// At 2400 bps the door ends long before its report has left: the rest is in the FOSSIL's
// buffer, which keeps sending after the door closed its port.
TEST_F(RemoteRun, ThroughTheFossilAtALowRateTheWholeReportArrives) {
  ProgramRun run = Run(kCallerOnLine, kFossilDriver, Names(3),
                       {{"PCSIM_FOSSIL", "1"}, {"PCSIM_COM1", "16550A,baud=2400"}});
  ASSERT_EQ(run.exitLevel, 0) << run.screen.Text();
  EXPECT_EQ(capture.bytes, ExpectedReport(3));
  ExpectLinesAsAtStart();
}

TEST_F(RemoteRun, WithoutAFossilForThePortTheOpenEndsWith134) {
  const std::map<std::string, std::string> machines[] = {
      {},                       // none loaded: interrupt 14h is the BIOS's
      {{"PCSIM_FOSSIL", "2"}},  // one for COM2 only
  };
  for (const auto& machine : machines) {
    ProgramRun run = Run(kCallerOnLine, kFossilDriver, {"FILE.ZIP"}, machine);
    EXPECT_EQ(run.exitLevel, 134);
    EXPECT_EQ(run.screen.Text(), "\nFailed to open port...\nError code: 134\n");
    EXPECT_EQ(capture.bytes, "");
    EXPECT_EQ(TimeLeftOf(Dir().Read("PCEDOOR.DA0")), 60) << "the drop file is written back";
  }
}

TEST_F(RemoteRun, ThroughTheFossilNoCarrierAtTheOpenEndsWith99) {
  ProgramRun run =
      Run("0s dsr 1\n0s cts 1\n", kFossilDriver, {"FILE.ZIP"}, {{"PCSIM_FOSSIL", "1"}});
  EXPECT_EQ(run.exitLevel, 99);
  EXPECT_EQ(run.screen.Text(), "\nNo carrier...\nError code: 99\n");
}

// 80 report lines at 2400 bps outrun the FOSSIL's buffer, so the run is still printing
// when the caller hangs up at 5 s.
TEST_F(RemoteRun, ThroughTheFossilACarrierLostDuringTheRunEndsWith99) {
  ProgramRun run = Run(std::string(kCallerOnLine) + "5s dcd 0\n", kFossilDriver, Names(80),
                       {{"PCSIM_FOSSIL", "1"}, {"PCSIM_COM1", "16550A,baud=2400"}});
  EXPECT_EQ(run.exitLevel, 99);
  EXPECT_NE(Unwrapped(run).find("No carrier..., Exiting with error level 99."), std::string::npos)
      << run.screen.Text();
  const std::string whole = ExpectedReport(80);
  EXPECT_GT(capture.bytes.size(), 0u);
  EXPECT_LT(capture.bytes.size(), whole.size());
  EXPECT_EQ(whole.compare(0, capture.bytes.size(), capture.bytes), 0);
  EXPECT_TRUE(Dir().Exists("DSZ.LOG"));
}

}  // namespace

namespace {

// The rows of the final screen up to the last that holds anything.
std::vector<std::string> ScreenRows(const ProgramRun& run) {
  std::vector<std::string> rows = run.screen.RowTexts();
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// The rows that `text` (lines ending CR LF, code page 437) fills on a cleared screen of 80
// columns, a long line wrapping, as UTF-8 without trailing blanks. A line that ends in the
// last column leaves the cursor on the next row, so its line end leaves an empty row.
std::vector<std::string> RowsOfSentText(const std::string& text) {
  constexpr size_t kColumns = 80;
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = text.substr(start, end - start);
    size_t at = 0;
    do {
      std::string row = line.substr(at, kColumns);
      row.erase(row.find_last_not_of(' ') + 1);  // the dump's rows end at their last mark
      rows.push_back(Cp437ToUtf8(row));
      at += kColumns;
    } while (at < line.size());
    if (!line.empty() && line.size() % kColumns == 0) rows.push_back("");
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// The report comes after the clear-screen sequence and fills the cleared screen: what the
// caller received from there on is the screen, whole, also at a rate where it takes seconds.
TEST_F(RemoteRun, TheRunTimeErrorReportReachesTheCallerWholeAtAnyRate) {
  prepare = [](TempDir& dir) {
    ASSERT_EQ(symlink("/dev/full", (dir.path() + "/PCETRANS.1").c_str()), 0);
  };
  for (const char* uart : {"16550A,baud=2400", "16550A,baud=38400"}) {
    ProgramRun run = Run(kCallerOnLine, {"--ansi", "0"}, {"FILE.ZIP"}, {{"PCSIM_COM1", uart}});
    EXPECT_EQ(run.exitLevel, 101) << uart << "\n" << run.screen.Text();
    const std::string clear = "\x1b[2J";
    const size_t report = capture.bytes.rfind(clear);
    ASSERT_NE(report, std::string::npos) << uart;
    EXPECT_EQ(RowsOfSentText(capture.bytes.substr(report + clear.size())), ScreenRows(run)) << uart;
    EXPECT_EQ(capture.bytes.substr(capture.bytes.size() - 2), "\r\n") << "the last line whole";
    ExpectLinesAsAtStart();
  }
}

// The output is held by CTS with the ring full; the caller then hangs up. The wait for room
// sees the carrier gone: 99 with the carrier message, nothing sent after CTS fell.
TEST_F(RemoteRun, ACarrierLostWhileCtsHoldsAFullRingEndsWith99) {
  ProgramRun run = Run("0s dcd 1\n0s dsr 1\n0s cts 1\n1s cts 0\n3s dcd 0\n", {}, Names(400));
  EXPECT_EQ(run.exitLevel, 99) << run.screen.Text();
  EXPECT_NE(Unwrapped(run).find("No carrier..., Exiting with error level 99."), std::string::npos)
      << run.screen.Text();
  const std::string expected = ExpectedReport(400);
  ASSERT_FALSE(capture.times.empty());
  EXPECT_LT(capture.times.back(), kSecond + kSecond / 100) << "nothing after CTS fell";
  EXPECT_EQ(capture.bytes, expected.substr(0, capture.bytes.size()));
  EXPECT_EQ(Dir().Read("PCETRANS.1").size() % 102, 0u) << "whole records";
  EXPECT_TRUE(Dir().Exists("DSZ.LOG"));
  ExpectLinesAsAtStart();
}

// A caller on the master side of a pseudo-terminal pair whose slave stands for a serial
// device (PCSIM_LINE1=device:<slave>): a thread takes what arrives, and hangs up (closes
// the master) once `hangUpAfter` bytes have come. The test holds the slave open too, so
// the master reads no end before the program opens it or after it ends.
class PtyCaller {
 public:
  explicit PtyCaller(size_t hangUpAfter = std::string::npos) {
    char name[128];
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    // The program must not inherit the master: it would hold the line up itself.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    path_ = name;
    tcgetattr(slave_, &original_);
    reader_ = std::thread([this, hangUpAfter] { Take(hangUpAfter); });
  }
  ~PtyCaller() {
    Finish();
    if (slave_ >= 0) close(slave_);
  }
  PtyCaller(const PtyCaller&) = delete;
  PtyCaller& operator=(const PtyCaller&) = delete;

  const std::string& path() const { return path_; }
  // The slave's settings now are those it had before the run (while the master is open).
  bool SettingsAsBefore() const {
    termios now;
    return tcgetattr(slave_, &now) == 0 && now.c_iflag == original_.c_iflag &&
           now.c_oflag == original_.c_oflag && now.c_cflag == original_.c_cflag &&
           now.c_lflag == original_.c_lflag && cfgetospeed(&now) == cfgetospeed(&original_);
  }
  // Stops taking once nothing more arrives, and returns everything that arrived.
  const std::string& Finish() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    return received_;
  }

 private:
  void Take(size_t hangUpAfter) {
    while (received_.size() < hangUpAfter) {
      pollfd ready = {master_, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) {
        if (stop_) break;
        continue;
      }
      char bytes[512];
      const ssize_t got = read(master_, bytes, sizeof bytes);
      if (got > 0) {
        received_.append(bytes, static_cast<size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        break;
      }
    }
    close(master_);
  }

  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  termios original_ = {};
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::string received_;
};

// The program on a real serial device, in real time: everything the UART sent reaches the
// caller, and the device has its own settings back after the run.
TEST_F(RemoteRun, ACallerOnASerialDeviceReceivesTheWholeReport) {
  PtyCaller caller;
  ASSERT_FALSE(caller.path().empty());
  ProgramRun run =
      Run("", {}, Names(3), {{"PCSIM_LINE1", "device:" + caller.path()}, {"PCSIM_TIME", "real"}});
  const std::string received = caller.Finish();
  ASSERT_EQ(run.exitLevel, 0) << run.err << run.screen.Text();
  EXPECT_EQ(received, ExpectedReport(3));
  EXPECT_EQ(capture.bytes, received);
  ExpectLinesAsAtStart();
}

// 300 report lines at 9600 bps take about 25 s; the caller hangs up after 2000 bytes.
TEST_F(RemoteRun, ACallerOnASerialDeviceHangingUpEndsTheRunWith99) {
  PtyCaller caller(2000);
  ASSERT_FALSE(caller.path().empty());
  ProgramRun run = Run("", {}, Names(300),
                       {{"PCSIM_LINE1", "device:" + caller.path()},
                        {"PCSIM_TIME", "real"},
                        {"PCSIM_COM1", "16550A,baud=9600"}});
  const std::string received = caller.Finish();
  EXPECT_EQ(run.exitLevel, 99) << run.err << run.screen.Text();
  EXPECT_NE(Unwrapped(run).find("No carrier..., Exiting with error level 99."), std::string::npos)
      << run.screen.Text();
  EXPECT_GE(received.size(), 2000u);
  EXPECT_EQ(received, ExpectedReport(300).substr(0, received.size()));
  const size_t size = Dir().Read("PCETRANS.1").size();
  EXPECT_EQ(size % 102, 0u) << "whole records";
  EXPECT_LT(size, 300u * 102) << "the run ended early";
  EXPECT_TRUE(Dir().Exists("DSZ.LOG")) << "the log is kept";
}

// A board on a serial line runs its doors with the line as their controlling terminal. The
// caller hanging up then hangs up that terminal too, which must not end the run by SIGHUP.
TEST_F(RemoteRun, ACallerHangingUpTheControllingTerminalEndsTheRunWith99) {
  TempDir tools;
  program = tools.Write("on-the-line.sh",
                        "#!/bin/sh\n"
                        "# The converter as the leader of a session whose terminal is the line.\n"
                        "exec setsid -w sh -c 'exec 0<>\"$LINE_TTY\"; exec \"$0\" \"$@\"' "
                        "\"$CONVERTER\" \"$@\"\n");
  ASSERT_EQ(chmod(program.c_str(), 0700), 0);
  PtyCaller caller(2000);
  ASSERT_FALSE(caller.path().empty());
  ProgramRun run = Run("", {}, Names(300),
                       {{"PCSIM_LINE1", "device:" + caller.path()},
                        {"PCSIM_TIME", "real"},
                        {"PCSIM_COM1", "16550A,baud=9600"},
                        {"LINE_TTY", caller.path()},
                        {"CONVERTER", DefaultProgram()}});
  caller.Finish();
  EXPECT_EQ(run.exitLevel, 99) << run.err << run.screen.Text();
  EXPECT_NE(Unwrapped(run).find("No carrier..., Exiting with error level 99."), std::string::npos)
      << run.screen.Text();
  EXPECT_TRUE(Dir().Exists("DSZ.LOG")) << "the log is kept";
}

}  // namespace
