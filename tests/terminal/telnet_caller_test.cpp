// A remote run with a real telnet client as the caller: the program answers on a free port
// of loopback (PCSIM_LINE1=tcp-listen:127.0.0.1:<port>,telnet) and the system's telnet,
// run in a tmux pane, connects to it. The pane shows the report as the local screen does.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "door_run.h"
#include "tcp_caller.h"
#include "tmux_pane.h"

namespace {

using namespace door_run;

const char kEnded[] = "vx-telnet-ended";

// The rows of `screen` down to its last that is not blank.
std::vector<std::string> UsedRows(const ScreenDump& screen) {
  std::vector<std::string> rows = screen.RowTexts();
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

TEST(TelnetCaller, TheCallersScreenShowsTheReport) {
  if (!TmuxAvailable()) GTEST_SKIP() << "no tmux";
  TempDir dir;
  MakeNodeFiles(dir, 0, kRemoteCaller);
  const uint16_t port = FreeLoopbackPort();
  const std::map<std::string, std::string> env = {
      {"PCSIM_LINE1", "tcp-listen:127.0.0.1:" + std::to_string(port) + ",telnet"},
      {"PCSIM_TIME", "real"}};
  std::future<ProgramRun> running = std::async(std::launch::async, [&] {
    return RunDoor(dir, {}, {"FILE.ZIP", "OTHER.ARJ"}, env);
  });
  ASSERT_TRUE(WaitForListener(port));
  TmuxSession tmux("TERM=xterm telnet 127.0.0.1 " + std::to_string(port) + "; " +
                   SetTitleCommand(kEnded) + "; sleep 30");
  ASSERT_TRUE(tmux.Started());
  EXPECT_TRUE(tmux.WaitForTitle(kEnded, 20000)) << "telnet did not end with the run";
  const ProgramRun run = running.get();
  ASSERT_EQ(run.exitLevel, 0) << run.err << run.screen.Text();

  // telnet's own three lines, the report as the local screen shows it, and telnet's line
  // when the run has ended. The report line's ▼ (1Fh) is a control byte to the caller's
  // terminal, which shows nothing for it.
  const PaneScreen pane = tmux.Capture();
  EXPECT_EQ(pane.RowText(1), "Trying 127.0.0.1...");
  EXPECT_EQ(pane.RowText(2), "Connected to 127.0.0.1.");
  EXPECT_EQ(pane.RowText(3), "Escape character is '^]'.");
  const std::vector<std::string> report = UsedRows(run.screen);
  ASSERT_EQ(report.size(), 11u) << run.screen.Text();
  for (size_t i = 0; i < report.size(); ++i) {
    std::string row = report[i];
    const size_t glyph = row.find("\xE2\x96\xBC");
    if (glyph != std::string::npos) row.erase(glyph, 3);
    EXPECT_EQ(pane.RowText(static_cast<int>(4 + i)), row);
  }
  EXPECT_EQ(pane.RowText(static_cast<int>(4 + report.size())),
            "Connection closed by foreign host.");
}

}  // namespace
