// The console shown live in a terminal: colours, glyphs, scrolling into the scroll-back,
// the terminal left tidy at exit, a fatal message after the last screen.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

struct TerminalRun {
  int exitLevel = -1;
  int signal = 0;  // the signal that ended the probe, 0 for an exit
  std::string out;
};

// How the probe runs: on a pseudo-terminal of 80 columns and `rows` lines, in virtual
// time unless told otherwise, in `dir` when one is given; with `stopFile`, the probe is
// sent SIGTERM once that file exists in `dir`. Every wait ends within 20 s.
struct TerminalSetup {
  unsigned short rows = 30;
  const char* time = "virtual";
  const TempDir* dir = nullptr;
  const char* stopFile = nullptr;
};

long long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

TerminalRun RunOnTerminal(const std::vector<std::string>& commands,
                          const TerminalSetup& setup = {}) {
  TerminalRun run;
  winsize size = {};
  size.ws_row = setup.rows;
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return run;
  if (pid == 0) {
    if (setup.dir != nullptr && chdir(setup.dir->path().c_str()) != 0) _exit(127);
    std::vector<std::string> texts = {PC_HOST_PROBE};
    texts.insert(texts.end(), commands.begin(), commands.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::string environment = std::string("PCSIM_TIME=") + setup.time;
    char* envp[] = {environment.data(), nullptr};
    execve(PC_HOST_PROBE, argv.data(), envp);
    _exit(127);
  }
  const long long deadline = NowMs() + 20000;
  bool stopped = false;
  char buffer[4096];
  for (;;) {
    if (NowMs() > deadline) kill(pid, SIGKILL);
    if (setup.stopFile != nullptr && !stopped && setup.dir->Exists(setup.stopFile)) {
      kill(pid, SIGTERM);
      stopped = true;
    }
    pollfd ready = {master, POLLIN, 0};
    if (poll(&ready, 1, 20) == 0) continue;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) {
      run.out.append(buffer, static_cast<size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the program has gone
    }
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.exitLevel = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(TerminalTest, ShowsGlyphsInSixteenColoursWithBlink) {
  const TerminalRun run =
      RunOnTerminal({"attr:1E", "text:\\xfe\\x1e", "attr:8F", "text:B", "attr:08", "text:g"});
  EXPECT_EQ(run.exitLevel, 0);
  EXPECT_NE(run.out.find("\x1b[0;93;44m■▲"), std::string::npos);
  EXPECT_NE(run.out.find("\x1b[0;5;97;40mB"), std::string::npos);
  EXPECT_NE(run.out.find("\x1b[0;90;40mg"), std::string::npos);
}

TEST(TerminalTest, NoRawControlByteOfTheScreenReachesTheTerminal) {
  std::string all;
  for (int ch = 0; ch < 32; ++ch)
    if (ch != 7 && ch != 8 && ch != 10 && ch != 13) {
      char text[8];
      std::snprintf(text, sizeof text, "\\x%02x", ch);
      all += text;
    }
  const TerminalRun run = RunOnTerminal({"text:" + all});
  for (unsigned char ch : run.out)
    EXPECT_TRUE(ch >= 0x20 || ch == 0x1b || ch == '\r' || ch == '\n') << int(ch);
  EXPECT_NE(run.out.find("☺☻♥♦♣♠○♂♀♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"), std::string::npos);
}

TEST(TerminalTest, ScrollingScrollsTheTerminalAndTheExitLeavesTheCursorBelowTheText) {
  const TerminalRun few = RunOnTerminal({"text:one\\r\\ntwo"});
  const TerminalRun many = RunOnTerminal({"lines:40", "text:end"});
  // The screen takes the terminal's bottom 25 of 30 lines: row 1 is line 6.
  EXPECT_NE(few.out.find("\x1b[6;1H"), std::string::npos);
  // After the last screen the cursor goes to the line below the text, attributes reset.
  EXPECT_NE(few.out.rfind("\x1b[0m\x1b[8;1H\x1b[J"), std::string::npos);
  // Every scroll is a line feed on the last line, so the rows go into the scroll-back: 25
  // line feeds make room at start, 16 scroll, one ends the run below the full last row.
  EXPECT_EQ(Count(few.out, "\n"), 25u);
  EXPECT_EQ(Count(many.out, "\n"), 25u + 16 + 1);
  EXPECT_NE(many.out.find("\x1b[30;1H\r\n"), std::string::npos);
  EXPECT_NE(many.out.find("line 1"), std::string::npos);
  EXPECT_NE(many.out.find("line 40"), std::string::npos);
  // The last row is in use: the exit ends with a new line at the bottom.
  const std::string tail = many.out.substr(many.out.size() - 6);
  EXPECT_EQ(tail.substr(tail.size() - 2), "\r\n");
}

// The simulated PC's fatal end (here a deadlock in virtual time) writes its message after
// the screen's finish, which would otherwise clear it away below the last text.
TEST(TerminalTest, AFatalMessageComesAfterTheLastScreen) {
  const TerminalRun run = RunOnTerminal({"text:before", "wait:3ED:01", "exit:3"});
  EXPECT_EQ(run.exitLevel, 255);
  const size_t message = run.out.find("PCSIM: deadlock at ");
  ASSERT_NE(message, std::string::npos) << run.out;
  const size_t finish = run.out.find("\x1b[0m\x1b[7;1H\x1b[J");
  ASSERT_NE(finish, std::string::npos) << run.out;
  EXPECT_LT(finish, message);
  EXPECT_EQ(run.out.find("\x1b[", message), std::string::npos) << "nothing drawn after it";
}

// A terminal of fewer than 25 lines gets the plain lines, which a run ended from outside
// still writes whole: the rows that scrolled off went out at once, and the rows on the
// screen go out before the signal ends it.
TEST(TerminalTest, InASmallTerminalAnInterruptedRunWritesEveryLine) {
  TempDir dir;
  TerminalSetup setup;
  setup.rows = 24;
  setup.time = "real";
  setup.dir = &dir;
  setup.stopFile = "READY.TXT";
  const TerminalRun run = RunOnTerminal({"lines:30", "write:READY.TXT:1", "delay:20000"}, setup);
  EXPECT_EQ(run.signal, SIGTERM);
  // The terminal turns each line end into CR LF. The signal comes once READY.TXT exists,
  // which the probe creates before it reports the write, so that report may be cut off.
  std::string expected;
  for (int line = 1; line <= 30; ++line) expected += "line " + std::to_string(line) + "\r\n";
  EXPECT_TRUE(run.out == expected || run.out == expected + "0 1\r\n") << run.out;
}

}  // namespace
