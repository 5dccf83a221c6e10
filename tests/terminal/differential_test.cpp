// The local ANSI interpreter against a real terminal: seeded byte streams go through
// WriteLocal here and, unchanged, to a tmux pane; both screens must agree cell by cell
// (characters, colours, blink) and in the cursor.
//
// The streams keep to what a PC console with this interpreter and an ECMA-48 terminal
// agree on: printable ASCII, CR, LF, BS, cursor positioning with H and A-D, SGR sequences
// that begin with 0 and then set bold, blink and the eight colours, and clears with an
// explicit parameter. Left out, because the interpreter knowingly differs there:
// - Moves with B or C past the bottom or right edge, and H outside the screen: the PC
//   console leaves the cursor where it was, a terminal stops it at the edge.
// - Anything but more text right after a character in the last column: the PC console
//   wraps (and on the last row scrolls) at once, a terminal waits for the next character.
//   The streams never end there either.
// - A scroll (line feed or wrap on the last row) while the background is not black: the
//   interpreter writes a line feed in the foreground alone, so its new row is black, and
//   the console blanks a wrapped-in row in the full attribute; a terminal fills the new
//   row with the current or the default background.
// - ESC [2J without a following H: the interpreter homes the cursor, a terminal keeps it.
// - J and K without a parameter (the interpreter clears the whole screen or row), SGR
//   sequences that do not begin with 0 (the interpreter's rendition flags are sticky and
//   its colour changes keep earlier bold and blink), reverse video (the interpreter swaps
//   the attribute's halves, so a bright foreground turns into blink), 8 (the interpreter
//   blanks the attribute), 4 (shown as bold), 6, 22 to 29, 39, 49 and 90 to 107 (ignored),
//   s and u, h and l, and sequences the interpreter shows as text.
// - BS in column 1: the PC console stays there, tmux goes back to the end of the row
//   above when that row wrapped into this one.
// - Blank cells are compared by their background only: a terminal keeps no foreground or
//   blink for erased cells, the PC keeps the full attribute. Erased cells at the end of a
//   row are left out of tmux's capture, so for them only the blank is compared.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "door/local_ansi.h"
#include "pc/console.h"
#include "pc/host/program_machine.h"
#include "terminal_fixture.h"
#include "tests/support/program_run.h"

namespace {

constexpr int kStreams = 300;
constexpr int kColumns = 80;
constexpr int kRows = 25;

void Feed(const std::string& bytes) {
  for (size_t at = 0; at < bytes.size(); at += 255) {
    std::string part = bytes.substr(at, 255);
    WriteLocal(String255(part.data(), part.size()));
  }
}

// Builds a stream piece by piece, feeding each piece to the local screen, whose cursor and
// attribute then decide what may come next.
class StreamBuilder {
 public:
  explicit StreamBuilder(uint32_t seed) : random_(seed) {}

  std::string Build() {
    std::string stream;
    int pieces = Between(20, 80);
    for (int i = 0; i < pieces; ++i) {
      std::string piece = Piece();
      Feed(piece);
      stream += piece;
    }
    return stream;
  }

 private:
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  static int Column() { return PcConsoleColumn(); }
  static int Row() { return PcConsoleRow(); }
  static bool BlackBackground() { return (PcConsoleAttr() & 0x70) == 0; }

  std::string Piece() {
    int kind = Between(1, 100);
    if (kind <= 35) return Text();
    if (kind <= 40) return "\r";
    if (kind <= 48) return Row() == kRows && !BlackBackground() ? "" : "\n";
    if (kind <= 51) return Column() > 1 ? "\b" : "";
    if (kind <= 63) return Position();
    if (kind <= 75) return Move();
    if (kind <= 90) return Rendition();
    return Clear();
  }

  // Printable text that never stops right after the last column and never scrolls on a
  // coloured background.
  std::string Text() {
    int length = Chance(20) ? Between(60, 200) : Between(1, 30);
    int column = Column(), row = Row();
    bool black = BlackBackground();
    std::string text;
    for (int i = 0; i < length; ++i) {
      if (column == kColumns && row == kRows && !black) break;
      text += static_cast<char>(Between(0x20, 0x7E));
      if (++column > kColumns) {
        column = 1;
        if (row < kRows) ++row;
      }
    }
    if (!text.empty() && column == 1) text.pop_back();
    return text;
  }

  std::string Position() {
    int row = Between(1, kRows), column = Between(1, kColumns);
    switch (Between(1, 6)) {
      case 1:
        return "\x1b[H";
      case 2:
        return "\x1b[" + std::to_string(row) + "H";
      case 3:
        return "\x1b[;" + std::to_string(column) + "H";
      case 4:
        return "\x1b[0;0H";
      default:
        return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    }
  }

  std::string Count(int most) {
    int pick = Between(1, 10);
    if (pick == 1 && most >= 1) return "";
    if (pick == 2 && most >= 1) return "0";
    return std::to_string(Between(1, most < 1 ? 1 : most));
  }

  std::string Move() {
    switch (Between(1, 4)) {
      case 1:
        return "\x1b[" + Count(30) + "A";
      case 2:
        if (Row() == kRows) return "\x1b[" + Count(30) + "B";
        return "\x1b[" + Count(kRows - Row()) + "B";
      case 3:
        if (Column() == kColumns) return "\x1b[" + Count(30) + "C";
        return "\x1b[" + Count(kColumns - Column()) + "C";
      default:
        return "\x1b[" + Count(90) + "D";
    }
  }

  std::string Rendition() {
    std::string sgr = "\x1b[0";
    int extra = Between(0, 4);
    for (int i = 0; i < extra; ++i) {
      switch (Between(1, 4)) {
        case 1:
          sgr += ";1";
          break;
        case 2:
          sgr += ";5";
          break;
        case 3:
          sgr += ";3" + std::to_string(Between(0, 7));
          break;
        default:
          sgr += ";4" + std::to_string(Between(0, 7));
          break;
      }
    }
    return sgr + "m";
  }

  std::string Clear() {
    switch (Between(1, 6)) {
      case 1:
        return "\x1b[0J";
      case 2:
        return "\x1b[1J";
      case 3:
        return "\x1b[2J" + Position();
      case 4:
        return "\x1b[0K";
      case 5:
        return "\x1b[1K";
      default:
        return "\x1b[2K";
    }
  }

  std::mt19937 random_;
};

// The local screen as rows of UTF-8 glyphs and attributes.
void ScreenRows(std::vector<std::string>& glyphs, std::vector<std::vector<int>>& attrs) {
  PcScreen screen = CurrentPcScreen();
  glyphs.assign(kRows, "");
  attrs.assign(kRows, std::vector<int>(kColumns));
  for (int row = 0; row < kRows; ++row) {
    std::string bytes;
    for (int column = 0; column < kColumns; ++column) {
      bytes += static_cast<char>(screen[row][column].ch);
      attrs[row][column] = screen[row][column].attr;
    }
    glyphs[row] = Cp437ToUtf8(bytes);
  }
}

// A shell loop in the pane: for each "go" it resets the terminal, writes the stream file
// raw, and asks for the cursor position; the answer comes after everything before it has
// been drawn, and goes to a file.
const char kWriter[] =
    "stty raw -echo\n"
    "while :; do\n"
    "  tmux wait-for go\n"
    "  [ -e \"$1/stop\" ] && exit 0\n"
    "  printf '\\033c'\n"
    "  cat \"$1/stream\"\n"
    "  printf '\\033[6n'\n"
    "  IFS= read -r -d R reply\n"
    "  printf '%s' \"$reply\" > \"$1/cursor.part\"\n"
    "  mv \"$1/cursor.part\" \"$1/cursor\"\n"
    "done\n";

TEST(TerminalDifferential, LocalScreenEqualsTmuxForGeneratedStreams) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  dir.Write("writer.sh", kWriter);
  TmuxSession tmux("bash " + dir.path() + "/writer.sh " + dir.path());
  ASSERT_TRUE(tmux.Started());

  int failures = 0;
  for (int n = 0; n < kStreams && failures < 3; ++n) {
    PcHostConsoleReset();
    LocalAnsiReset();
    const uint32_t seed = 1000u + static_cast<uint32_t>(n);
    std::string stream = StreamBuilder(seed).Build();
    std::vector<std::string> glyphs;
    std::vector<std::vector<int>> attrs;
    ScreenRows(glyphs, attrs);

    dir.Write("stream", stream);
    std::remove((dir.path() + "/cursor").c_str());
    ASSERT_TRUE(tmux.Tmux({"wait-for", "-S", "go"}));
    ASSERT_TRUE(WaitForFile(dir.path() + "/cursor")) << "seed " << seed;
    int row = 0, column = 0;
    std::string reply = dir.Read("cursor");
    ASSERT_EQ(std::sscanf(reply.c_str(), "\x1b[%d;%d", &row, &column), 2) << reply;
    std::string capture = tmux.CaptureText();
    PaneScreen pane = ParseCapture(capture);

    std::vector<std::string> differences =
        ScreenDifferences(pane, 1, glyphs, attrs, kRows, Compare::BlanksByBg);
    bool cursorSame = column == PcConsoleColumn() && row == PcConsoleRow();
    if (!differences.empty() || !cursorSame) {
      ++failures;
      // VX_TERMINAL_KEEP names a folder to keep the stream and the capture of a failure in.
      if (const char* keep = std::getenv("VX_TERMINAL_KEEP")) {
        std::string stem = std::string(keep) + "/seed-" + std::to_string(seed);
        std::ofstream(stem + ".stream", std::ios::binary) << stream;
        std::ofstream(stem + ".capture", std::ios::binary) << capture;
      }
      std::string report;
      for (const std::string& line : differences) report += line + "\n";
      ADD_FAILURE() << "seed " << seed << ": local cursor " << int(PcConsoleColumn()) << ","
                    << int(PcConsoleRow()) << ", terminal cursor " << column << "," << row << "\n"
                    << report;
    }
  }
  dir.Write("stop", "");
  tmux.Tmux({"wait-for", "-S", "go"});
}

}  // namespace
