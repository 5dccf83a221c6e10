// A detached tmux server on a private socket with one pane (80x25 unless given), and the pane read
// back as cells (characters and colours) from capture-pane's escape sequences.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// One cell as the terminal holds it. Colours: -1 the terminal's default, 0-7 the ANSI
// colours (SGR 30-37 / 40-47), 8-15 the bright ones (SGR 90-97 / 100-107), 16 and up
// anything else.
struct TermCell {
  std::string ch = " ";  // UTF-8
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  // False for a cell past the last one capture-pane reported on its row: an erased cell
  // there is left out of the capture, with its background.
  bool reported = false;
};

struct PaneScreen {
  std::vector<std::vector<TermCell>> rows;  // 25 rows of 80 cells
  const TermCell& At(int column, int row) const { return rows[row - 1][column - 1]; }
  // Row text (UTF-8) without trailing blanks.
  std::string RowText(int row) const;
};

// The PC attribute the cell shows: bold brightens colours 0-7, the default colours count
// as light grey on black, blink is bit 7, ANSI colour indexes become PC colour numbers; -1
// for a cell that no PC attribute can show.
int PcAttrOf(const TermCell& cell);

// Parses capture-pane -p -e output.
PaneScreen ParseCapture(const std::string& text, int columns = 80, int rows = 25);

// True when a tmux binary can be run.
bool TmuxAvailable();

// Runs a program with arguments (no shell); its standard output, or "" after a failure or
// when it did not end within `timeoutMs` (it is killed then).
bool RunCommand(const std::vector<std::string>& argv, std::string* out, int timeoutMs = 10000);

// A tmux server of its own (its socket named after the process and a counter) running
// `command` through the shell in a detached session of `columns` x `rows` (80x25 unless
// given) without a status line. The server is killed when the object goes.
class TmuxSession {
 public:
  explicit TmuxSession(const std::string& command, int columns = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool Started() const { return started_; }
  const std::string& Socket() const { return socket_; }
  // tmux with the session's socket and these arguments; its output.
  bool Tmux(const std::vector<std::string>& args, std::string* out = nullptr);
  PaneScreen Capture();
  // capture-pane -p -e as it comes.
  std::string CaptureText();
  // The pane's lines of text (no colours, no trailing blanks), each line that the terminal wrapped
  // joined again, with the scroll-back above them when asked.
  std::vector<std::string> PaneLines(bool withScrollBack);
  // Waits until the pane's title is `title`, which the program in the pane sets (see
  // SetTitleCommand) once its output is written: tmux reads the pane's output in order,
  // so by then it holds all of it. Fails at the deadline, saying what the pane shows.
  ::testing::AssertionResult WaitForTitle(const std::string& title, int timeoutMs = 10000);
  // The pane's cursor, 1-based column and row.
  std::pair<int, int> Cursor();

 private:
  std::string socket_;
  std::string config_;
  std::string socketPath_;  // removed with the server
  int columns_;
  int rows_;
  bool started_ = false;
};

// A shell command that sets the terminal's title to `title` (OSC 2), which no cell shows.
std::string SetTitleCommand(const std::string& title);

// Waits until `path` exists; fails at the deadline, naming the file.
::testing::AssertionResult WaitForFile(const std::string& path, int timeoutMs = 10000);
