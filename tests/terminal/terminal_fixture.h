// Shared pieces of the terminal tests: the simulated screen as cells to compare with a
// tmux pane, and skipping when tmux is missing.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tmux_pane.h"

#define SKIP_WITHOUT_TMUX()                                        \
  do {                                                             \
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed"; \
  } while (0)

// One cell of the simulated PC's screen: a code page 437 character and its attribute.
struct PcCell {
  unsigned char ch = ' ';
  int attr = 0x07;
};

using PcScreen = std::vector<std::vector<PcCell>>;  // 25 rows of 80

// The simulated console's screen as this process holds it.
PcScreen CurrentPcScreen();

// A screen dump file of the simulated PC (PCSIM_SCREEN).
struct DumpedScreen {
  std::vector<std::string> rows;  // UTF-8
  std::vector<std::string> attrs;
  int column = 0, row = 0;
  bool Read(const std::string& path);
  int Attr(int column, int row) const;
};

// How a pane may differ from a PC screen and still count as the same.
enum class Compare {
  Exact,  // every cell's character and attribute
  // Blank cells by their background only (their foreground and blink show not), and not
  // at all where the capture left them out (erased cells at the end of a row).
  BlanksByBg,
};

// Differences between the pane's rows `firstLine`.. and the PC screen's rows 1.., as
// readable lines (empty when they agree). `glyph` gives a PC cell's UTF-8 text.
std::vector<std::string> ScreenDifferences(const PaneScreen& pane, int firstLine,
                                           const std::vector<std::string>& glyphRows,
                                           const std::vector<std::vector<int>>& attrRows,
                                           int rowCount, Compare mode);
