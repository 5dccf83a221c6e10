// The console shown live in a terminal: colours, glyphs, scrolling into the scroll-back,
// the terminal left tidy at exit, a fatal message after the last screen.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

struct TerminalRun {
  int exitLevel = -1;
  std::string out;
};

// Runs the probe on a pseudo-terminal of 80x30.
TerminalRun RunOnTerminal(const std::vector<std::string>& commands) {
  TerminalRun run;
  winsize size = {};
  size.ws_row = 30;
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return run;
  if (pid == 0) {
    std::vector<std::string> texts = {PC_HOST_PROBE};
    texts.insert(texts.end(), commands.begin(), commands.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    char environment[] = "PCSIM_TIME=virtual";
    char* envp[] = {environment, nullptr};
    execve(PC_HOST_PROBE, argv.data(), envp);
    _exit(127);
  }
  char buffer[4096];
  for (;;) {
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

}  // namespace
