// Remote runs of the converter on the simulated PC: a caller on line on COM1, the line a
// scripted caller (PCSIM_LINE1=script:...), everything the UART put on it captured
// (PCSIM_CAPTURE1). The capture is read back as bytes with the times they left and the
// DTR/RTS changes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "door_run.h"
#include "socket_pair.h"
#include "tcp_caller.h"
#include "tests/terminal/tmux_pane.h"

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

// The screen's text as one line: a message that wrapped at the right edge reads whole.
std::string Unwrapped(const ProgramRun& run) {
  std::string text;
  for (const std::string& row : run.screen.rows) text += row;
  return text;
}

class RemoteRun : public ::testing::Test {
 protected:
  // A caller on line on COM1 (vxhost's options after kRemoteCaller's win), the caller's
  // script, and the machine's environment on top of `env`.
  ProgramRun Run(const std::string& script, const std::vector<std::string>& hostOptions = {},
                 const std::vector<std::string>& names = {"FILE.ZIP"},
                 std::map<std::string, std::string> env = {},
                 const std::vector<std::string>& switches = {}) {
    env.emplace("PCSIM_TIME", "virtual");
    env.emplace("PCSIM_LINE1", "script:caller.txt");
    return RunOn(env, hostOptions, names, switches, script);
  }
  // The same with the line and the time that `env` gives, `script` as caller.txt, and
  // `caller` run on a thread of its own while the program runs (it must end by itself).
  ProgramRun RunOn(std::map<std::string, std::string> env,
                   const std::vector<std::string>& hostOptions,
                   const std::vector<std::string>& names, const std::vector<std::string>& switches,
                   const std::string& script = "",
                   const std::function<void(TempDir&)>& caller = nullptr) {
    std::vector<std::string> options = kRemoteCaller;
    options.insert(options.end(), hostOptions.begin(), hostOptions.end());
    dirs.push_back(std::make_unique<TempDir>());
    TempDir& dir = *dirs.back();
    MakeNodeFiles(dir, 0, options);
    if (prepare) prepare(dir);
    dir.Write("caller.txt", script);
    env.emplace("PCSIM_CAPTURE1", "cap.txt");
    env.emplace("PCSIM_TRACE", "trace.txt");
    // Cleared before the caller starts: left set by the run before, it would make a caller
    // that sees nothing in its first moments give up at once.
    programEnded = false;
    std::thread thread;
    if (caller) thread = std::thread(caller, std::ref(dir));
    ProgramRun run = RunDoor(dir, switches, names, env, program, handOver);
    programEnded = true;
    if (thread.joinable()) thread.join();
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

  // A run of `names` report lines that a lost carrier ended: level 99 with the carrier
  // message, fewer records than lines but each whole, the log kept.
  void ExpectEndedByCarrierLoss(const ProgramRun& run, size_t names) {
    EXPECT_EQ(run.exitLevel, 99);
    EXPECT_NE(Unwrapped(run).find("No carrier..., Exiting with error level 99."), std::string::npos)
        << run.screen.Text();
    ASSERT_TRUE(Dir().Exists("PCETRANS.1"));
    const size_t size = Dir().Read("PCETRANS.1").size();
    EXPECT_EQ(size % 102, 0u) << "whole records";
    EXPECT_GT(size, 0u);
    EXPECT_LT(size, names * 102) << "the run ended early";
    EXPECT_TRUE(Dir().Exists("DSZ.LOG")) << "the log is kept";
  }

  // The line "fd:<fd>", `fd` handed to the program of the next runs.
  std::string FdLine(int fd) {
    handOver = {fd};
    return "fd:" + std::to_string(fd);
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
  // The descriptors the program inherits (an fd: line's).
  std::vector<int> handOver;
  // Set when the program of RunOn has ended, for its caller to stop waiting for more.
  std::atomic<bool> programEnded{false};
};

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
  ExpectEndedByCarrierLoss(run, 200);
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
// for the bytes. CTS dropping for good stops them: the wait ends 5 s into the hold, and the
// close discards the rest. A carrier lost during the wait ends it too.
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

// A modem that holds CTS while its buffer is full holds it for seconds at 2400 bps: the
// exit waits out a hold of up to 5 s, at its start or in the middle, and every byte of the
// report arrives; a hold of 6 s ends the wait, the rest being discarded.
TEST_F(RemoteRun, TheExitWaitsThroughACtsHoldOfUpTo5Seconds) {
  struct Case {
    const char* script;
    bool whole;
    uint64_t firstByteAfter;
  } cases[] = {
      {"0s dcd 1\n0s dsr 1\n4900ms cts 1\n", true, 4900 * kSecond / 1000},
      {"0s dcd 1\n0s dsr 1\n0s cts 1\n1s cts 0\n5900ms cts 1\n", true, 0},
      {"0s dcd 1\n0s dsr 1\n0s cts 1\n1s cts 0\n7s cts 1\n", false, 0},
  };
  for (const Case& c : cases) {
    ProgramRun run = Run(c.script, {}, Names(6), {{"PCSIM_COM1", "16550A,baud=2400"}});
    EXPECT_EQ(run.exitLevel, 0) << c.script << "\n" << run.screen.Text();
    const std::string expected = ExpectedReport(6);
    EXPECT_EQ(capture.bytes == expected, c.whole) << c.script;
    EXPECT_EQ(capture.bytes, expected.substr(0, capture.bytes.size())) << c.script;
    ASSERT_FALSE(capture.times.empty()) << c.script;
    EXPECT_GT(capture.times.front(), c.firstByteAfter) << c.script;
    ExpectLinesAsAtStart();
  }
}

// CTS held for good with the carrier up: nothing leaves while the output waits for room,
// and after a minute of it the run ends as for a lost carrier, with or without -C.
TEST_F(RemoteRun, OutputHeldForAMinuteEndsTheRunAsACarrierLoss) {
  for (const std::vector<std::string>& switches : {std::vector<std::string>{}, {"-C"}}) {
    ProgramRun run = Run("0s dcd 1\n0s dsr 1\n0s cts 1\n1s cts 0\n", {}, Names(400), {}, switches);
    ExpectEndedByCarrierLoss(run, 400);
    ASSERT_FALSE(capture.times.empty());
    EXPECT_LT(capture.times.back(), kSecond + kSecond / 100) << "nothing after CTS fell";
    EXPECT_EQ(capture.bytes, ExpectedReport(400).substr(0, capture.bytes.size()));
    ExpectLinesAsAtStart();
  }
}

// CTS low from the start: nothing leaves, and the 5000-byte ring fills during the totals
// box of 63 report lines (4860 bytes come before it). The caller hangs up then: 99, after
// a complete conversion, every record written and the log already deleted.
TEST_F(RemoteRun, ACarrierLostWhileTheTotalsBoxWaitsEndsWith99AfterACompleteConversion) {
  constexpr int kFiles = 63;
  const std::string report = ExpectedReport(kFiles);
  ASSERT_LT(report.find(".-", report.find("F1062.ZIP")), 5000u);
  ASSERT_GT(report.size(), 5000u);
  ProgramRun run = Run("0s dcd 1\n0s dsr 1\n1s dcd 0\n", {}, Names(kFiles));
  EXPECT_EQ(run.exitLevel, 99) << run.screen.Text();
  EXPECT_NE(Unwrapped(run).find("No carrier..., Exiting with error level 99."), std::string::npos)
      << run.screen.Text();
  EXPECT_EQ(Dir().Read("PCETRANS.1").size(), kFiles * 102u) << "every record";
  EXPECT_FALSE(Dir().Exists("DSZ.LOG")) << "deleted before the totals";
  EXPECT_EQ(capture.bytes, "");
  ExpectLinesAsAtStart();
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

}  // namespace

// ---- Real callers in real time: fd:, pty, tcp: and tcp-listen: ---------------------------

namespace {

using Clock = std::chrono::steady_clock;

// What a real caller received, and when the first and the last bytes arrived.
struct Received {
  std::string bytes;
  Clock::time_point first;
  Clock::time_point last;
};

// The caller: reads `fd` until its far side ends, or the program has ended and nothing
// more comes, or 30 s have passed; hangs up (closes `fd`) once `hangUpAfter` bytes arrived.
void Listen(int fd, Received* received, const std::atomic<bool>& ended,
            size_t hangUpAfter = SIZE_MAX) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    const bool wasEnded = ended;
    if (poll(&ready, 1, 20) == 0) {
      if (wasEnded) return;
      continue;
    }
    char bytes[4096];
    const ssize_t got = read(fd, bytes, sizeof bytes);
    if (got <= 0) return;  // the end, or EIO on a pseudo-terminal's slave
    received->last = Clock::now();
    if (received->bytes.empty()) received->first = received->last;
    received->bytes.append(bytes, static_cast<size_t>(got));
    if (received->bytes.size() >= hangUpAfter) {
      close(fd);
      return;
    }
  }
}

// The environment of a run on a real connection.
std::map<std::string, std::string> Live(const std::string& line, const char* uart) {
  return {{"PCSIM_LINE1", line}, {"PCSIM_COM1", uart}, {"PCSIM_TIME", "real"}};
}

// `text` with the banner's time of day as ExpectedReport has it: in real time the clock runs
// on from PCSIM_CLOCK, and a loaded host may take the banner into the next second.
std::string AtTheStartTime(std::string text) {
  const std::string day = "Sat 03/02/1996, ";
  const size_t at = text.find(day);
  if (at != std::string::npos) text.replace(at + day.size(), 8, "09:05:07");
  return text;
}

// A socket listening on a free loopback port; its port in `port`.
int ListenOnFreePort(uint16_t* port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), size), 0);
  EXPECT_EQ(listen(fd, 1), 0);
  EXPECT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
  *port = ntohs(address.sin_port);
  return fd;
}

// A loopback port that nobody listens on (free a moment ago).
uint16_t FreePort() {
  uint16_t port = 0;
  close(ListenOnFreePort(&port));
  return port;
}

// The caller's end of a connection to the loopback port; -1 when nobody answers, with the
// errno in `error`.
int CallLoopback(uint16_t port, int* error = nullptr) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (error != nullptr) *error = errno;
  close(fd);
  return -1;
}

// errno of a connection to the loopback port, 0 when it is answered.
int ConnectError(uint16_t port) {
  int error = 0;
  const int fd = CallLoopback(port, &error);
  if (fd >= 0) close(fd);
  return error;
}

// The board hands the door its caller's socket: the report arrives whole and no faster than
// the line's rate, and the socket is left to the board open, as it was.
// The same through the UART driver and through the resident FOSSIL, whose buffer still
// holds most of the report when the door ends.
TEST_F(RemoteRun, OnAnInheritedSocketTheReportArrivesAtTheLineRateAndTheSocketStaysOpen) {
  const struct {
    const char* driver;
    std::vector<std::string> options;
    std::map<std::string, std::string> machine;
  } cases[] = {{"UART", {}, {}}, {"FOSSIL", kFossilDriver, {{"PCSIM_FOSSIL", "1"}}}};
  for (const auto& c : cases) {
    SocketPair pair;
    Received received;
    std::map<std::string, std::string> env = Live(FdLine(pair.fds[1]), "16550A,baud=9600");
    env.insert(c.machine.begin(), c.machine.end());
    const Clock::time_point runStart = Clock::now();  // the caller's thread may start later
    ProgramRun run = RunOn(env, c.options, Names(6), {}, "",
                           [&](TempDir&) { Listen(pair.fds[0], &received, programEnded); });
    ASSERT_EQ(run.exitLevel, 0) << c.driver << "\n" << run.err << run.screen.Text();
    EXPECT_EQ(received.bytes, capture.bytes) << c.driver;
    EXPECT_EQ(AtTheStartTime(received.bytes), ExpectedReport(6)) << c.driver;
    // 8N1: ten bits a byte; the bytes cannot come faster than the port lets them go, so the
    // last arrives that long after the run began at the earliest.
    const double lineSeconds = received.bytes.size() * 10 / 9600.0;
    const double seconds = std::chrono::duration<double>(received.last - runStart).count();
    EXPECT_GT(seconds, lineSeconds) << c.driver << ", " << received.bytes.size();
    EXPECT_EQ(fcntl(pair.fds[1], F_GETFL) & O_NONBLOCK, 0) << "its flags as the board set them";
    ASSERT_EQ(write(pair.fds[0], "k", 1), 1) << "not shut down";
    char got = 0;
    EXPECT_EQ(read(pair.fds[1], &got, 1), 1) << c.driver;
    ExpectLinesAsAtStart();
  }
}

// 200 report lines at 2400 bps take about 30 s; the caller hangs up after 600 bytes. The
// connection's end drops DCD: 99 as for any carrier loss, never a signal.
TEST_F(RemoteRun, ACallerWhoHangsUpMidRunEndsItWith99KeepingWholeRecordsAndTheLog) {
  SocketPair pair;
  Received received;
  ProgramRun run =
      RunOn(Live(FdLine(pair.fds[1]), "16550A,baud=2400"), {}, Names(200), {}, "", [&](TempDir&) {
        Listen(pair.fds[0], &received, programEnded, 600);
        pair.fds[0] = -1;
      });
  EXPECT_EQ(run.err, "");
  ExpectEndedByCarrierLoss(run, 200);
  const std::string whole = ExpectedReport(200);
  EXPECT_EQ(AtTheStartTime(received.bytes), whole.substr(0, received.bytes.size()));
}

// The caller opens the pseudo-terminal's slave by its link; the machine waited for that.
TEST_F(RemoteRun, ACallerOnAPseudoTerminalReceivesTheReport) {
  Received received;
  ProgramRun run =
      RunOn(Live("pty:com1", "16550A,baud=38400"), {}, Names(3), {}, "", [&](TempDir& dir) {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        int slave = -1;
        while (slave < 0 && Clock::now() < deadline) {
          slave = open((dir.path() + "/com1").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
          if (slave < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (slave < 0) return;
        Listen(slave, &received, programEnded);
        close(slave);
      });
  ASSERT_EQ(run.exitLevel, 0) << run.err << run.screen.Text();
  EXPECT_EQ(received.bytes, capture.bytes);
  EXPECT_EQ(AtTheStartTime(received.bytes), ExpectedReport(3));
  EXPECT_FALSE(Dir().Exists("com1")) << "the link goes at exit";
  ExpectLinesAsAtStart();
}

// The banner's day and time as the converter shows them, at `seconds` local time.
std::string BannerTime(time_t seconds) {
  tm local;
  localtime_r(&seconds, &local);
  char text[40];
  std::strftime(text, sizeof text, "%a %m/%d/%Y, %H:%M:%S", &local);
  return text;
}

// A board starts the door once it has answered: the machine that waits for its caller starts
// its clock at the call, however long that took. The banner shows the time of the call (the
// host's clock) or PCSIM_CLOCK's time, and the report comes at the line's rate, not as a
// burst that catches up with a clock started before the wait.
TEST_F(RemoteRun, AMachineThatWaitsForItsCallerStartsWithTheCall) {
  const struct {
    bool pty;
    int waitMillis;
    const char* clock;  // PCSIM_CLOCK; empty: the host's local time
  } rows[] = {
      {false, 200, ""}, {false, 3000, "1996-03-02 09:05:07"}, {false, 10000, ""}, {true, 3000, ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.pty ? "pty" : "tcp-listen") + " after " +
                 std::to_string(row.waitMillis) + " ms, PCSIM_CLOCK \"" + row.clock + "\"");
    const uint16_t port = FreePort();
    std::map<std::string, std::string> env =
        Live(row.pty ? std::string("pty:com1") : "tcp-listen:" + std::to_string(port),
             "16550A,baud=2400");
    env["PCSIM_CLOCK"] = row.clock;
    Received received;
    time_t called = 0;
    ProgramRun run = RunOn(env, {}, Names(1), {}, "", [&](TempDir& dir) {
      const std::string link = dir.path() + "/com1";
      if (!row.pty && !WaitForListener(port, 15000)) return;
      struct stat made;
      for (int i = 0; row.pty && i < 1000 && lstat(link.c_str(), &made) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(row.waitMillis));
      called = time(nullptr);
      const int fd =
          row.pty ? open(link.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC) : CallLoopback(port);
      if (fd < 0) return;
      Listen(fd, &received, programEnded);
      close(fd);
    });
    ASSERT_EQ(run.exitLevel, 0) << run.err << run.screen.Text();
    ASSERT_EQ(received.bytes, capture.bytes);
    if (*row.clock != '\0') {
      EXPECT_EQ(received.bytes, ExpectedReport(1)) << "the clock starts at PCSIM_CLOCK";
    } else {
      std::string text = received.bytes;
      size_t at = std::string::npos;
      for (time_t t = called; t <= called + 2 && at == std::string::npos; ++t)
        at = text.find(BannerTime(t));
      ASSERT_NE(at, std::string::npos) << "called at " << BannerTime(called) << ": " << text;
      EXPECT_EQ(text.replace(at, BannerTime(called).size(), "Sat 03/02/1996, 09:05:07"),
                ExpectedReport(1));
    }
    const double lineSeconds = received.bytes.size() * 10 / 2400.0;
    const double seconds = std::chrono::duration<double>(received.last - received.first).count();
    EXPECT_GE(seconds, 0.95 * lineSeconds) << received.bytes.size() << " bytes";
  }
}

// The machine calls out to the test's listening socket.
TEST_F(RemoteRun, AConnectionOutReceivesTheReport) {
  uint16_t port = 0;
  const int listener = ListenOnFreePort(&port);
  Received received;
  ProgramRun run = RunOn(Live("tcp:127.0.0.1:" + std::to_string(port), "16550A,baud=38400"), {},
                         Names(3), {}, "", [&](TempDir&) {
                           pollfd ready{listener, POLLIN, 0};
                           if (poll(&ready, 1, 10000) != 1) return;
                           const int fd = accept(listener, nullptr, nullptr);
                           Listen(fd, &received, programEnded);
                           close(fd);
                         });
  close(listener);
  ASSERT_EQ(run.exitLevel, 0) << run.err << run.screen.Text();
  EXPECT_EQ(received.bytes, capture.bytes);
  EXPECT_EQ(AtTheStartTime(received.bytes), ExpectedReport(3));
}

// Nothing runs: the host's files are as they were, the message says what is wrong.
TEST_F(RemoteRun, AConnectionThatCannotBeMadeEndsWith255BeforeTheRun) {
  const std::string port = std::to_string(FreePort());
  const struct {
    std::map<std::string, std::string> env;
    std::string message;
  } cases[] = {
      {Live("tcp:127.0.0.1:" + port, "16550A"),
       "PCSIM: PCSIM_LINE1: cannot connect to 127.0.0.1:" + port + " (Connection refused)\n"},
      {Live("fd:77", "16550A"), "PCSIM: PCSIM_LINE1: descriptor 77 is not open\n"},
      {Live("fd:0", "16550A"),
       "PCSIM: PCSIM_LINE1: descriptor 0 is a character device, not a socket or a terminal\n"},
      // The trace, which the machine opens before the line, is descriptor 3.
      {Live("fd:3", "16550A"),
       "PCSIM: PCSIM_LINE1: descriptor 3 was not handed over (the machine opened it itself)\n"},
      {Live("pty:DSZ.LOG", "16550A"),
       "PCSIM: PCSIM_LINE1: DSZ.LOG exists and is no symbolic link\n"},
      {{{"PCSIM_LINE1", "tcp-listen:" + port}, {"PCSIM_TIME", "virtual"}},
       "PCSIM: PCSIM_TIME=\"virtual\": PCSIM_LINE1=\"tcp-listen:" + port +
           "\" is a real connection, which needs real time (PCSIM_TIME=real)\n"},
  };
  for (const auto& c : cases) {
    ProgramRun run = RunOn(c.env, {}, {"FILE.ZIP"}, {});
    EXPECT_EQ(run.exitLevel, 255) << c.message;
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(Dir().Read("DSZ.LOG"), LogLine("FILE.ZIP")) << "the log untouched";
    EXPECT_FALSE(Dir().Exists("PCETRANS.1"));
  }
}

// The pane shows the lines of `text` from its row `first` on, the banner's time as at the
// start. A terminal shows a control byte (the 1Fh of a report line) as nothing.
void ExpectPaneShows(const PaneScreen& screen, int first, const std::string& text) {
  const std::vector<std::string> rows = TextLines(AtTheStartTime(text));
  for (size_t row = 0; row < rows.size(); ++row) {
    std::string expected;
    for (char ch : rows[row])
      if (static_cast<unsigned char>(ch) >= 0x20) expected.push_back(ch);
    expected.erase(expected.find_last_not_of(' ') + 1);
    const int at = first + static_cast<int>(row);
    EXPECT_EQ(AtTheStartTime(screen.RowText(at)), expected) << "row " << at;
  }
}

// socat, run in a terminal, is the caller of a machine that answers on a TCP port; once it
// is on, the port answers nobody else. socat starts once the port listens, and the second
// caller tries once the kernel shows the first call answered and the listener gone (the
// report takes 5 s at 2400 bps, so the first call is still on).
TEST_F(RemoteRun, ACallerOnTheListeningPortSeesTheReportAndASecondCallerIsRefused) {
  if (!TmuxAvailable()) GTEST_SKIP() << "no tmux";
  const uint16_t port = FreePort();
  std::unique_ptr<TmuxSession> pane;
  int second = -1;
  ProgramRun run =
      RunOn(Live("tcp-listen:" + std::to_string(port), "16550A,baud=2400"), {}, Names(6), {}, "",
            [&](TempDir&) {
              if (!WaitForListener(port, 15000)) return;
              pane = std::make_unique<TmuxSession>("socat - TCP:127.0.0.1:" + std::to_string(port) +
                                                   "; " + SetTitleCommand("ended") + "; sleep 30");
              if (WaitForAnsweredCall(port, 15000)) second = ConnectError(port);
            });
  ASSERT_EQ(run.exitLevel, 0) << run.err << run.screen.Text();
  EXPECT_EQ(run.err,
            "PCSIM: PCSIM_LINE1: waiting for a caller on 127.0.0.1:" + std::to_string(port) + "\n");
  EXPECT_EQ(second, ECONNREFUSED) << "a second caller while the first is on";
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(pane->WaitForTitle("ended", 20000));
  ExpectPaneShows(pane->Capture(), 1, ExpectedReport(6));
}

// A caller who typed far ahead (100 KB, more than the machine reads ahead) and reads
// nothing until the run has ended: the connection ends with a normal close, not a reset
// that would throw away the end of the report still on its way.
TEST_F(RemoteRun, ACallerWhoTypedAheadStillReceivesTheWholeReport) {
  const uint16_t port = FreePort();
  std::unique_ptr<TcpCaller> caller;
  bool sent = false;
  ProgramRun run = RunOn(Live("tcp-listen:" + std::to_string(port), "16550A,baud=38400"), {},
                         Names(6), {}, "", [&](TempDir&) {
                           caller = std::make_unique<TcpCaller>(port);
                           sent = caller->Send(std::string(100 * 1024, 'k'));
                         });
  ASSERT_EQ(run.exitLevel, 0) << run.err << run.screen.Text();
  ASSERT_NE(caller, nullptr);
  EXPECT_TRUE(sent);
  EXPECT_TRUE(caller->ReceiveUntilClosed()) << std::strerror(caller->error);
  EXPECT_EQ(caller->error, 0);
  EXPECT_EQ(AtTheStartTime(caller->received), ExpectedReport(6));
}

}  // namespace

namespace {

// ---- A telnet caller on a TCP port (PCSIM_LINE1=tcp-listen:127.0.0.1:<port>,telnet) ----
// The caller's end is a plain socket, so that the test sees the protocol on the wire.

std::string Bytes(std::initializer_list<uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// What the door's side offers at connect: WILL BINARY, WILL SGA, WILL ECHO, DO BINARY, DO SGA.
const std::string kOffers = Bytes(
    {0xFF, 0xFB, 0x00, 0xFF, 0xFB, 0x03, 0xFF, 0xFB, 0x01, 0xFF, 0xFD, 0x00, 0xFF, 0xFD, 0x03});
// A client's answers to them.
const std::string kAnswers = Bytes(
    {0xFF, 0xFD, 0x00, 0xFF, 0xFD, 0x03, 0xFF, 0xFD, 0x01, 0xFF, 0xFB, 0x00, 0xFF, 0xFB, 0x03});
// Negotiation a client starts: DO TERMINAL-TYPE, WILL NAWS and the window size, a no
// operation, are-you-there.
const std::string kClientNegotiation =
    Bytes({0xFF, 0xFD, 0x18, 0xFF, 0xFB, 0x1F, 0xFF, 0xFA, 0x1F, 0x00, 0x50, 0x00, 0x19, 0xFF, 0xF0,
           0xFF, 0xF1, 0xFF, 0xF6});
// The refusals of DO TERMINAL-TYPE and WILL NAWS: WONT 18h, DONT 1Fh.
const std::vector<std::string> kRefusals = {"FC 18", "FE 1F"};

// The wire as the caller reads it: the data with each doubled FFh made one, and the
// commands apart, as hex ("FC 18").
struct TelnetWire {
  std::string data;
  std::vector<std::string> commands;
};

TelnetWire DecodeTelnet(const std::string& bytes) {
  TelnetWire wire;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\xFF') {
      wire.data += bytes[i];
    } else if (i + 1 < bytes.size() && bytes[i + 1] == '\xFF') {
      wire.data += bytes[++i];
    } else {
      const bool withOption = i + 2 < bytes.size() && static_cast<uint8_t>(bytes[i + 1]) >= 0xFB;
      char text[8];
      std::snprintf(text, sizeof text, withOption ? "%02X %02X" : "%02X",
                    static_cast<uint8_t>(i + 1 < bytes.size() ? bytes[i + 1] : 0),
                    static_cast<uint8_t>(withOption ? bytes[i + 2] : 0));
      wire.commands.push_back(text);
      i += withOption ? 2 : 1;
    }
  }
  return wire;
}

class TelnetRemoteRun : public RemoteRun {
 protected:
  // A run of `names` in real time, COM1 with `uart` answering a telnet caller on a free
  // port of loopback. The caller sends `atConnect` as it connects and `onceStarted` when the
  // report has begun, then reads until the run has ended; what it read is in `wire`.
  ProgramRun Call(const std::vector<std::string>& names, const char* uart,
                  const std::string& atConnect, const std::string& onceStarted) {
    const uint16_t port = FreePort();
    return RunOn(Live("tcp-listen:" + std::to_string(port) + ",telnet", uart), {}, names, {}, "",
                 [&](TempDir&) {
                   TcpCaller caller(port);
                   EXPECT_TRUE(caller.Connected());
                   EXPECT_TRUE(caller.Send(atConnect));
                   EXPECT_TRUE(caller.ReceiveAtLeast(kOffers.size() + 100))
                       << "the report has started";
                   EXPECT_TRUE(caller.Send(onceStarted));
                   EXPECT_TRUE(caller.ReceiveUntilClosed(20000));
                   wire = caller.received;
                 });
  }

  std::string wire;
};

// The door's FFh bytes (in the file names of its report) go on the wire doubled and read
// back as the bytes the UART sent; the negotiation the caller starts, before the run and
// during it, is refused each time.
TEST_F(TelnetRemoteRun, TheCallerReadsTheDoorsBytesIntactAndItsNegotiationIsRefused) {
  std::vector<std::string> names = {
      "A\xFF"
      "B.ZIP",
      "\xFF\xFF.ZIP"};
  for (const std::string& name : Names(20)) names.push_back(name);
  const ProgramRun run =
      Call(names, "16550A,baud=9600", kAnswers + kClientNegotiation, kClientNegotiation);
  ASSERT_EQ(run.exitLevel, 0) << run.err << run.screen.Text();

  ASSERT_EQ(wire.compare(0, kOffers.size(), kOffers), 0) << "the offers come first";
  const TelnetWire telnet = DecodeTelnet(wire.substr(kOffers.size()));
  EXPECT_EQ(telnet.data, capture.bytes);
  EXPECT_NE(capture.bytes.find("A\xFF"
                               "B.ZIP\r\n"),
            std::string::npos);
  EXPECT_NE(wire.find("A\xFF\xFF"
                      "B.ZIP\r\n"),
            std::string::npos);
  EXPECT_NE(wire.find("\xFF\xFF\xFF\xFF.ZIP\r\n"), std::string::npos);
  std::vector<std::string> refusals = kRefusals;
  refusals.insert(refusals.end(), kRefusals.begin(), kRefusals.end());
  EXPECT_EQ(telnet.commands, refusals);
  ExpectLinesAsAtStart();
}

// The UART's flow control drops RTS at the 4001st byte waiting unread (nothing in the door
// reads them). 4000 data bytes from the caller, FFh ones sent doubled among them, with
// negotiation and subnegotiations all through them, leave it up: no byte of the negotiation
// reached the UART and each doubled FFh arrived as one; one data byte more drops it. The
// data goes once the report has started, as the port's open discards what arrived before.
TEST_F(TelnetRemoteRun, OnlyTheCallersDataReachesTheUart) {
  for (size_t count : {4000u, 4001u}) {
    SCOPED_TRACE(std::to_string(count) + " data bytes");
    std::string stream;
    for (size_t i = 0; i < count; ++i) {
      if (i % 250 == 0) stream += kClientNegotiation;
      stream += i % 100 == 0 ? "\xFF\xFF" : "a";
    }
    // The data arrives in 2.1 s at 19200 bps; the report of 100 lines takes 3.9 s.
    const ProgramRun run =
        Call(Names(100), "16550A,baud=19200", kAnswers + kClientNegotiation, stream);
    ASSERT_EQ(run.exitLevel, 0) << run.err << run.screen.Text();
    EXPECT_EQ(TimesOf(capture, "rts 0").size(), count > 4000 ? 1u : 0u);
    EXPECT_EQ(DecodeTelnet(wire).data, capture.bytes);
  }
}

// A board hands the door a telnet caller's socket (fd:<n>,telnet): the offers, then the
// report as the UART sent it.
TEST_F(TelnetRemoteRun, OnAnInheritedSocketTheTelnetCallerReadsTheReport) {
  SocketPair pair;
  Received received;
  ProgramRun run = RunOn(Live(FdLine(pair.fds[1]) + ",telnet", "16550A,baud=38400"), {}, Names(3),
                         {}, "", [&](TempDir&) { Listen(pair.fds[0], &received, programEnded); });
  ASSERT_EQ(run.exitLevel, 0) << run.err << run.screen.Text();
  ASSERT_EQ(received.bytes.compare(0, kOffers.size(), kOffers), 0) << "the offers come first";
  const TelnetWire telnet = DecodeTelnet(received.bytes.substr(kOffers.size()));
  EXPECT_EQ(telnet.data, capture.bytes);
  EXPECT_EQ(AtTheStartTime(telnet.data), ExpectedReport(3));
  EXPECT_TRUE(telnet.commands.empty());
}

// The system's telnet client, run in a terminal, is the caller: its pane shows its own
// three lines, the report, and its line when the run has ended.
TEST_F(TelnetRemoteRun, ATelnetClientInATerminalShowsTheReport) {
  if (!TmuxAvailable()) GTEST_SKIP() << "no tmux";
  const std::string port = std::to_string(FreePort());
  std::unique_ptr<TmuxSession> pane;
  ProgramRun run =
      RunOn(Live("tcp-listen:" + port + ",telnet", "16550A,baud=38400"), {}, Names(6), {}, "",
            [&](TempDir&) {
              if (!WaitForListener(static_cast<uint16_t>(std::stoi(port)))) return;
              pane = std::make_unique<TmuxSession>("TERM=xterm telnet 127.0.0.1 " + port + "; " +
                                                   SetTitleCommand("ended") + "; sleep 30");
            });
  ASSERT_EQ(run.exitLevel, 0) << run.err << run.screen.Text();
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(pane->WaitForTitle("ended")) << "telnet did not end with the run";
  const PaneScreen screen = pane->Capture();
  EXPECT_EQ(screen.RowText(1), "Trying 127.0.0.1...");
  EXPECT_EQ(screen.RowText(2), "Connected to 127.0.0.1.");
  EXPECT_EQ(screen.RowText(3), "Escape character is '^]'.");
  const std::string report = ExpectedReport(6);
  ExpectPaneShows(screen, 4, report);
  EXPECT_EQ(screen.RowText(4 + static_cast<int>(TextLines(report).size())),
            "Connection closed by foreign host.");
}

// ---- A serial device: the slave of a pseudo-terminal pair, the caller on its master ------

// A pseudo-terminal pair whose slave stands for a serial device (PCSIM_LINE1=device:<slave>).
// The test holds the slave open too, so the master reads no end before the program opens
// it, or after it ends.
struct DevicePair {
  int master = -1;
  int slave = -1;
  std::string path;
  termios original = {};
  DevicePair() {
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    path = name;
    tcgetattr(slave, &original);
  }
  ~DevicePair() {
    for (int fd : {master, slave})
      if (fd >= 0) close(fd);
  }
  // The slave's settings now are those it had before the run (while the master is open).
  bool SettingsAsBefore() const {
    termios now;
    return tcgetattr(slave, &now) == 0 && now.c_iflag == original.c_iflag &&
           now.c_oflag == original.c_oflag && now.c_cflag == original.c_cflag &&
           now.c_lflag == original.c_lflag && cfgetospeed(&now) == cfgetospeed(&original);
  }
};

// Everything the UART sent reaches the caller, and the device has its own settings back
// after the run.
TEST_F(RemoteRun, ACallerOnASerialDeviceReceivesTheWholeReport) {
  DevicePair pair;
  ASSERT_FALSE(pair.path.empty());
  Received received;
  ProgramRun run = RunOn(Live("device:" + pair.path, "16550A,baud=38400"), {}, Names(3), {}, "",
                         [&](TempDir&) { Listen(pair.master, &received, programEnded); });
  ASSERT_EQ(run.exitLevel, 0) << run.err << run.screen.Text();
  EXPECT_EQ(received.bytes, capture.bytes);
  EXPECT_EQ(AtTheStartTime(received.bytes), ExpectedReport(3));
  EXPECT_TRUE(pair.SettingsAsBefore());
  ExpectLinesAsAtStart();
}

// A board hands the door the slave of its pseudo-terminal (fd:<n>): raw while the door
// runs, so the caller on the master reads exactly what the UART sent (no CR CR LF, no echo
// of the keys it typed meanwhile), and the terminal has its own settings back at the end.
TEST_F(RemoteRun, OnAnInheritedTerminalTheBytesPassUnchangedAndItsSettingsComeBack) {
  DevicePair pair;
  ASSERT_FALSE(pair.path.empty());
  Received received;
  termios during = {};
  ProgramRun run =
      RunOn(Live(FdLine(pair.slave), "16550A,baud=38400"), {}, Names(3), {}, "", [&](TempDir&) {
        pollfd first{pair.master, POLLIN, 0};
        if (poll(&first, 1, 10000) != 1) return;
        tcgetattr(pair.master, &during);
        EXPECT_EQ(write(pair.master, "keys", 4), 4);
        Listen(pair.master, &received, programEnded);
      });
  ASSERT_EQ(run.exitLevel, 0) << run.err << run.screen.Text();
  EXPECT_EQ(received.bytes, capture.bytes);
  EXPECT_EQ(AtTheStartTime(received.bytes), ExpectedReport(3));
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u) << "no line editing, echo or signals";
  EXPECT_EQ(during.c_oflag & OPOST, 0u) << "no output processing";
  const tcflag_t board = CLOCAL | HUPCL | CRTSCTS;
  EXPECT_EQ(during.c_cflag & board, pair.original.c_cflag & board) << "the board's line settings";
  EXPECT_TRUE(pair.SettingsAsBefore());
  ExpectLinesAsAtStart();
}

// 300 report lines at 9600 bps take about 25 s; the caller hangs up (closes the master)
// after 2000 bytes. `program`, when given, starts the converter; LINE_TTY names the device.
class SerialDeviceHangUp : public RemoteRun {
 protected:
  void RunAndHangUp(std::map<std::string, std::string> env = {}) {
    DevicePair pair;
    ASSERT_FALSE(pair.path.empty());
    for (const auto& entry : Live("device:" + pair.path, "16550A,baud=9600")) env.insert(entry);
    env["LINE_TTY"] = pair.path;
    Received received;
    ProgramRun run = RunOn(env, {}, Names(300), {}, "", [&](TempDir&) {
      Listen(pair.master, &received, programEnded, 2000);
      pair.master = -1;
    });
    EXPECT_EQ(run.exitLevel, 99) << run.err << run.screen.Text();
    EXPECT_NE(Unwrapped(run).find("No carrier..., Exiting with error level 99."), std::string::npos)
        << run.screen.Text();
    EXPECT_GE(received.bytes.size(), 2000u);
    EXPECT_EQ(AtTheStartTime(received.bytes), ExpectedReport(300).substr(0, received.bytes.size()));
    const size_t size = Dir().Read("PCETRANS.1").size();
    EXPECT_EQ(size % 102, 0u) << "whole records";
    EXPECT_LT(size, 300u * 102) << "the run ended early";
    EXPECT_TRUE(Dir().Exists("DSZ.LOG")) << "the log is kept";
  }
};

// ---- A signal from outside ends the run: the line is put back as at a normal exit ------

// The converter started by a wrapper that leaves its process number in door.pid, and the
// signals sent to it at their default actions (a test started in the background would
// hand its children SIGINT ignored).
class SignalledRun : public RemoteRun {
 protected:
  void SetUp() override {
    program = tools.Write("pid.sh", "#!/bin/sh\necho $$ > door.pid\nexec \"$CONVERTER\" \"$@\"\n");
    ASSERT_EQ(chmod(program.c_str(), 0700), 0);
    for (int i = 0; i < kSignalCount; ++i) saved[i] = signal(kSignals[i], SIG_DFL);
  }
  void TearDown() override {
    for (int i = 0; i < kSignalCount; ++i) signal(kSignals[i], saved[i]);
  }

  // A run of a long report at 2400 bps on `line`; `connect` makes the caller's end (-1 when
  // it cannot). Once the report has begun to arrive the run is sent `signalNumber`; the
  // caller reads on until it has ended.
  ProgramRun RunAndSignal(const std::string& line, int signalNumber,
                          const std::function<int(TempDir&)>& connect) {
    std::map<std::string, std::string> env = Live(line, "16550A,baud=2400");
    env["CONVERTER"] = DefaultProgram();
    received = Received{};
    return RunOn(env, {}, Names(200), {}, "", [&, signalNumber](TempDir& dir) {
      const int fd = connect(dir);
      if (fd < 0) return;
      pollfd first{fd, POLLIN, 0};
      if (poll(&first, 1, 15000) != 1) return;
      // Taken before the signal: a pseudo-terminal's slave may lose what it holds once the
      // run, ended, closes the master.
      char begun[4096];
      const ssize_t got = read(fd, begun, sizeof begun);
      if (got > 0) received.bytes.assign(begun, static_cast<size_t>(got));
      std::ifstream pidFile(dir.path() + "/door.pid");
      pid_t pid = 0;
      if (pidFile >> pid && pid > 0) kill(pid, signalNumber);
      Listen(fd, &received, programEnded);
    });
  }

  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  static constexpr int kSignalCount = 3;
  TempDir tools;
  void (*saved[kSignalCount])(int) = {};
  Received received;
};

constexpr int SignalledRun::kSignals[];

// The slave of a pseudo-terminal opened by its link `name` in `dir` (within 10 s), -1 when
// it does not come.
int OpenLinkedSlave(const TempDir& dir, const std::string& name) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  int slave = -1;
  while (slave < 0 && Clock::now() < deadline) {
    slave = open((dir.path() + "/" + name).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return slave;
}

// Each kind of line that the run changes outside itself, with each of the signals: the
// handed-over socket blocks again (the board's next read would fail with EAGAIN), a
// handed-over terminal and a serial device have their own settings back, the link goes.
TEST_F(SignalledRun, TheLineIsPutBackAsAtANormalExit) {
  for (int signalNumber : kSignals) {
    SCOPED_TRACE(strsignal(signalNumber));
    {
      SocketPair pair;
      ProgramRun run =
          RunAndSignal(FdLine(pair.fds[1]), signalNumber, [&](TempDir&) { return pair.fds[0]; });
      EXPECT_EQ(run.exitLevel, -1) << "ended by the signal\n" << run.err;
      EXPECT_FALSE(received.bytes.empty());
      EXPECT_EQ(fcntl(pair.fds[1], F_GETFL) & O_NONBLOCK, 0) << "fd: socket";
    }
    for (bool handedOver : {true, false}) {
      DevicePair pair;
      ASSERT_FALSE(pair.path.empty());
      handOver.clear();
      const std::string line = handedOver ? FdLine(pair.slave) : "device:" + pair.path;
      ProgramRun run = RunAndSignal(line, signalNumber, [&](TempDir&) { return pair.master; });
      EXPECT_EQ(run.exitLevel, -1) << line << "\n" << run.err;
      EXPECT_FALSE(received.bytes.empty()) << line;
      EXPECT_TRUE(pair.SettingsAsBefore()) << line;
    }
    handOver.clear();
    int slave = -1;
    ProgramRun run = RunAndSignal("pty:com1", signalNumber, [&](TempDir& dir) {
      return slave = OpenLinkedSlave(dir, "com1");
    });
    if (slave >= 0) close(slave);
    EXPECT_EQ(run.exitLevel, -1) << run.err;
    EXPECT_FALSE(received.bytes.empty());
    EXPECT_FALSE(Dir().Exists("com1")) << "the link goes";
  }
}

// A caller who shuts its sending side at once (as socat with its input at an end does)
// but reads on: the whole report, and a normal end.
TEST_F(RemoteRun, ACallerWhoClosesItsSendingSideStillReceivesTheWholeReport) {
  const uint16_t port = FreePort();
  std::unique_ptr<TcpCaller> caller;
  ProgramRun run = RunOn(Live("tcp-listen:" + std::to_string(port), "16550A,baud=38400"), {},
                         Names(6), {}, "", [&](TempDir&) {
                           caller = std::make_unique<TcpCaller>(port);
                           caller->ShutDownSending();
                         });
  ASSERT_EQ(run.exitLevel, 0) << run.err << run.screen.Text();
  ASSERT_NE(caller, nullptr);
  EXPECT_TRUE(caller->ReceiveUntilClosed()) << std::strerror(caller->error);
  EXPECT_EQ(AtTheStartTime(caller->received), ExpectedReport(6));
}

TEST_F(SerialDeviceHangUp, TheCallerHangingUpEndsTheRunWith99) {
  RunAndHangUp();
}

// A board on a serial line runs its doors with the line as their controlling terminal. The
// caller hanging up then hangs up that terminal too, which must not end the run by SIGHUP.
TEST_F(SerialDeviceHangUp, AlsoWhereTheDeviceIsTheControllingTerminal) {
  TempDir tools;
  program = tools.Write("on-the-line.sh",
                        "#!/bin/sh\n"
                        "# The converter as the leader of a session whose terminal is the line.\n"
                        "exec setsid -w sh -c 'exec 0<>\"$LINE_TTY\"; exec \"$0\" \"$@\"' "
                        "\"$CONVERTER\" \"$@\"\n");
  ASSERT_EQ(chmod(program.c_str(), 0700), 0);
  RunAndHangUp({{"CONVERTER", DefaultProgram()}});
}

}  // namespace
