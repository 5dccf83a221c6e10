// The simulated PC's console shown live in a terminal: a small program writes byte
// streams through WriteLocal and waits; the tmux pane it runs in must show the same
// screen as the simulated console holds, cell by cell: all 16 foreground colours, the
// 8 backgrounds, blink as the terminal's blink attribute, code page 437 glyphs, and the
// cursor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "door/local_ansi.h"
#include "pc/console.h"
#include "pc/host/program_machine.h"
#include "terminal_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/program_run.h"

namespace {

using case_name::operator<<;

constexpr char kAnsiDigits[] = "04261537";

void Feed(const std::string& bytes) {
  for (size_t at = 0; at < bytes.size(); at += 255) {
    std::string part = bytes.substr(at, 255);
    WriteLocal(String255(part.data(), part.size()));
  }
}

// Every foreground on every background, each also blinking.
std::string Palette() {
  std::string stream;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      std::string sgr = std::string("\x1b[0;") + (fg >= 8 ? "1;" : "") + "3" + kAnsiDigits[fg & 7] +
                        ";4" + kAnsiDigits[bg] + "m";
      stream += sgr + static_cast<char>('A' + fg) + sgr + "\x1b[5m" + static_cast<char>('a' + fg);
    }
    stream += "\x1b[0m\r\n";
  }
  return stream;
}

// Every byte the interpreter shows as a glyph, 64 to a row.
std::string Glyphs() {
  std::string stream;
  int count = 0;
  for (int ch = 0; ch < 256; ++ch) {
    if (ch == 7 || ch == 8 || ch == 10 || ch == 12 || ch == 13 || ch == 27) continue;
    stream += static_cast<char>(ch);
    if (++count % 64 == 0) stream += "\r\n";
  }
  return stream + "\r\n\x1b[1;33;44m\xDA\xC4\xBF\xB3\xC0\xD9\x1e\x1f\xfe";
}

// Anything at all, the interpreter's own behaviour included: reverse, wraps and scrolls on
// coloured backgrounds, clears without parameters, moves off the screen.
std::string Anything(uint32_t seed) {
  std::mt19937 random(seed);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::string stream;
  for (int i = 0; i < 120; ++i) {
    switch (pick(1, 9)) {
      case 1:
      case 2:
        for (int n = pick(1, 90); n > 0; --n) stream += static_cast<char>(pick(0x20, 0xFE));
        break;
      case 3:
        stream += pick(0, 1) ? "\r\n" : "\n";
        break;
      case 4:
        stream += "\x1b[" + std::to_string(pick(0, 27)) + ";" + std::to_string(pick(0, 82)) + "H";
        break;
      case 5:
        stream += "\x1b[" + std::to_string(pick(0, 30)) + "ABCD"[pick(0, 3)];
        break;
      case 6: {
        const int values[] = {0,  1,  5,  7,  8,  27, 30, 31, 32, 33, 34,
                              35, 36, 37, 40, 41, 42, 43, 44, 45, 46, 47};
        stream += "\x1b[" + std::to_string(values[pick(0, 21)]);
        if (pick(0, 1)) stream += ";" + std::to_string(values[pick(0, 21)]);
        stream += "m";
        break;
      }
      case 7: {
        const char* clears[] = {"\x1b[J", "\x1b[0J", "\x1b[1J", "\x1b[K", "\x1b[0K", "\x1b[1K"};
        stream += clears[pick(0, 5)];
        break;
      }
      case 8:
        stream += pick(0, 1) ? "\x1b[s" : "\x1b[u";
        break;
      default:
        stream += "\b";
        break;
    }
  }
  return stream;
}

struct LiveCase {
  const char* name;
  std::string stream;
};

class LiveConsole : public ::testing::TestWithParam<LiveCase> {};

// The title the feed sets once its output is written.
const char kShown[] = "vx-feed-shown";

TEST_P(LiveConsole, PaneShowsTheSimulatedScreen) {
  SKIP_WITHOUT_TMUX();
  PcHostConsoleReset();
  LocalAnsiReset();
  Feed(GetParam().stream);
  PcScreen screen = CurrentPcScreen();
  std::vector<std::string> glyphs(25);
  std::vector<std::vector<int>> attrs(25, std::vector<int>(80));
  for (int row = 0; row < 25; ++row) {
    std::string bytes;
    for (int column = 0; column < 80; ++column) {
      bytes += static_cast<char>(screen[row][column].ch);
      attrs[row][column] = screen[row][column].attr;
    }
    glyphs[row] = Cp437ToUtf8(bytes);
  }

  TempDir dir;
  dir.Write("stream", GetParam().stream);
  const std::string& d = dir.path();
  TmuxSession tmux("env -i PATH='" + std::string(std::getenv("PATH")) + "' PCSIM_TIME=virtual" +
                   " ANSI_FEED_STREAM=" + d + "/stream ANSI_FEED_READY=" + kShown +
                   " ANSI_FEED_RELEASE=" + d + "/release " ANSI_FEED + "; echo $? > " + d +
                   "/exit.part; mv " + d + "/exit.part " + d + "/exit; sleep 30");
  ASSERT_TRUE(tmux.Started());
  ASSERT_TRUE(tmux.WaitForTitle(kShown));
  PaneScreen pane = tmux.Capture();
  std::vector<std::string> differences =
      ScreenDifferences(pane, 1, glyphs, attrs, 25, Compare::Exact);
  std::string report;
  for (const std::string& line : differences) report += line + "\n";
  EXPECT_TRUE(differences.empty()) << report;
  EXPECT_EQ(tmux.Cursor(), std::make_pair(int(PcConsoleColumn()), int(PcConsoleRow())));
  dir.Write("release", "");
  ASSERT_TRUE(WaitForFile(d + "/exit"));
  EXPECT_EQ(dir.Read("exit"), "0\n") << "the feed ends by the release";
}

INSTANTIATE_TEST_SUITE_P(Streams, LiveConsole,
                         ::testing::Values(LiveCase{"palette", Palette()},
                                           LiveCase{"glyphs", Glyphs()},
                                           LiveCase{"anything1", Anything(1)},
                                           LiveCase{"anything2", Anything(2)},
                                           LiveCase{"anything3", Anything(3)}),
                         CaseName());

}  // namespace
