// Running tmux and reading its pane back.
#include "tmux_pane.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

long long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void ApplySgr(const std::vector<int>& codes, TermCell& pen) {
  if (codes.empty()) {
    pen = TermCell{};
    return;
  }
  for (size_t i = 0; i < codes.size(); ++i) {
    int code = codes[i];
    if (code == 0) {
      pen = TermCell{};
    } else if (code == 1) {
      pen.bold = true;
    } else if (code == 5 || code == 6) {
      pen.blink = true;
    } else if (code == 7) {
      pen.reverse = true;
    } else if (code == 22) {
      pen.bold = false;
    } else if (code == 25) {
      pen.blink = false;
    } else if (code == 27) {
      pen.reverse = false;
    } else if (code >= 30 && code <= 37) {
      pen.fg = code - 30;
    } else if (code == 39) {
      pen.fg = -1;
    } else if (code >= 40 && code <= 47) {
      pen.bg = code - 40;
    } else if (code == 49) {
      pen.bg = -1;
    } else if (code >= 90 && code <= 97) {
      pen.fg = code - 90 + 8;
    } else if (code >= 100 && code <= 107) {
      pen.bg = code - 100 + 8;
    } else if (code == 38 || code == 48) {
      int value = 16;  // outside the 16 colours unless given as one of them
      if (i + 2 < codes.size() && codes[i + 1] == 5) {
        value = codes[i + 2];
        i += 2;
      } else if (i + 4 < codes.size() && codes[i + 1] == 2) {
        i += 4;
      }
      (code == 38 ? pen.fg : pen.bg) = value;
    }
  }
}

size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

std::atomic<int> sessionCounter{0};

}  // namespace

std::string PaneScreen::RowText(int row) const {
  std::string text;
  for (const TermCell& cell : rows[row - 1]) text += cell.ch;
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

int PcAttrOf(const TermCell& cell) {
  // PC colour number of each ANSI colour index 0..7.
  static const int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = cell.fg < 0 ? 7 : cell.fg;
  int bg = cell.bg < 0 ? 0 : cell.bg;
  if (fg < 8 && cell.bold) fg += 8;
  if (fg > 15 || bg > 7 || cell.reverse) return -1;
  fg = (fg & 8) | kPcColour[fg & 7];
  bg = kPcColour[bg];
  return (cell.blink ? 0x80 : 0) | (bg << 4) | fg;
}

PaneScreen ParseCapture(const std::string& text, int columns, int rows) {
  PaneScreen screen;
  screen.rows.assign(static_cast<size_t>(rows),
                     std::vector<TermCell>(static_cast<size_t>(columns)));
  TermCell pen;
  int row = 0, column = 0;
  for (size_t i = 0; i < text.size();) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch == '\n') {
      ++row;
      column = 0;
      ++i;
    } else if (ch == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = i + 2;
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
      if (end < text.size() && text[end] == 'm') {
        std::vector<int> codes;
        std::string params = text.substr(i + 2, end - i - 2);
        size_t start = 0;
        while (start <= params.size() && !params.empty()) {
          size_t sep = params.find_first_of(";:", start);
          std::string part =
              params.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
          codes.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
          if (sep == std::string::npos) break;
          start = sep + 1;
        }
        ApplySgr(codes, pen);
      }
      i = end + 1;
    } else if (ch == 0x1B) {
      i += 2;  // another escape: not expected from capture-pane, skipped
    } else {
      size_t length = Utf8Length(ch);
      if (row < rows && column < columns) {
        TermCell cell = pen;
        cell.ch = text.substr(i, length);
        cell.reported = true;
        screen.rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = cell;
      }
      ++column;
      i += length;
    }
  }
  return screen;
}

bool RunCommand(const std::vector<std::string>& argv, std::string* out, int timeoutMs) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    setpgid(0, 0);
    dup2(pipeFds[1], STDOUT_FILENO);
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDERR_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipeFds[1]);
  std::string text;
  long long deadline = NowMs() + timeoutMs;
  bool timedOut = false;
  for (;;) {
    long long left = deadline - NowMs();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd fd{pipeFds[0], POLLIN, 0};
    int ready = poll(&fd, 1, static_cast<int>(left));
    if (ready < 0) continue;
    if (ready == 0) continue;
    char buffer[4096];
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  if (timedOut) kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (out != nullptr) *out = timedOut ? "" : text;
  return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool TmuxAvailable() {
  std::string out;
  return RunCommand({"tmux", "-V"}, &out, 5000) && out.rfind("tmux", 0) == 0;
}

::testing::AssertionResult WaitForFile(const std::string& path, int timeoutMs) {
  long long deadline = NowMs() + timeoutMs;
  struct stat info;
  while (stat(path.c_str(), &info) != 0) {
    if (NowMs() >= deadline)
      return ::testing::AssertionFailure()
             << path << " did not appear within " << timeoutMs << " ms";
    usleep(5000);
  }
  return ::testing::AssertionSuccess();
}

std::string SetTitleCommand(const std::string& title) {
  return "printf '\\033]2;%s\\033\\\\' '" + title + "'";
}

TmuxSession::TmuxSession(const std::string& command, int columns, int rows)
    : columns_(columns), rows_(rows) {
  socket_ = "vx-term-" + std::to_string(getpid()) + "-" + std::to_string(sessionCounter++);
  const char* base = std::getenv("TMPDIR");
  config_ = std::string(base && *base ? base : "/tmp") + "/" + socket_ + ".conf";
  std::ofstream(config_) << "set -g status off\nset -g history-limit 100\n";
  started_ =
      RunCommand({"tmux", "-L", socket_, "-f", config_, "new-session", "-d", "-x",
                  std::to_string(columns), "-y", std::to_string(rows), "-s", "main", command},
                 nullptr);
  if (started_ && Tmux({"display-message", "-p", "#{socket_path}"}, &socketPath_)) {
    while (!socketPath_.empty() && socketPath_.back() == '\n') socketPath_.pop_back();
  }
}

TmuxSession::~TmuxSession() {
  RunCommand({"tmux", "-L", socket_, "kill-server"}, nullptr, 5000);
  unlink(config_.c_str());
  if (!socketPath_.empty()) unlink(socketPath_.c_str());
}

bool TmuxSession::Tmux(const std::vector<std::string>& args, std::string* out) {
  std::vector<std::string> argv = {"tmux", "-L", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCommand(argv, out);
}

std::string TmuxSession::CaptureText() {
  std::string text;
  Tmux({"capture-pane", "-p", "-e", "-N", "-t", "main"}, &text);
  return text;
}

PaneScreen TmuxSession::Capture() {
  return ParseCapture(CaptureText(), columns_, rows_);
}

std::vector<std::string> TmuxSession::PaneLines(bool withScrollBack) {
  std::vector<std::string> args = {"capture-pane", "-p", "-J", "-t", "main"};
  if (withScrollBack) args.insert(args.end(), {"-S", "-"});
  std::string text;
  Tmux(args, &text);
  std::vector<std::string> lines = TextLines(text);
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

::testing::AssertionResult TmuxSession::WaitForTitle(const std::string& title, int timeoutMs) {
  long long deadline = NowMs() + timeoutMs;
  std::string shown;
  for (;;) {
    Tmux({"display-message", "-p", "-t", "main", "#{pane_title}"}, &shown);
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    if (shown == title) return ::testing::AssertionSuccess();
    if (NowMs() >= deadline) break;
    usleep(10000);
  }
  std::string pane;
  Tmux({"capture-pane", "-p", "-t", "main"}, &pane);
  return ::testing::AssertionFailure() << "the pane's title is \"" << shown << "\", not \"" << title
                                       << "\", after " << timeoutMs << " ms; the pane shows:\n"
                                       << pane;
}

std::pair<int, int> TmuxSession::Cursor() {
  std::string text;
  Tmux({"display-message", "-p", "-t", "main", "#{cursor_x} #{cursor_y}"}, &text);
  int x = -1, y = -1;
  if (std::sscanf(text.c_str(), "%d %d", &x, &y) != 2) return {-1, -1};
  return {x + 1, y + 1};
}
