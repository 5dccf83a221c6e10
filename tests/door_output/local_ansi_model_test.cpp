// The local screen against a model of it written from the interpreter's rules: random
// streams of text, control characters and whole, broken and split sequences, fed through
// WriteLocal in random pieces, must leave the same cells, cursor, attribute, scroll count
// and speaker calls as the model. The tables of the interpreter's own suite check each rule
// by itself; this guards against the faults that only show when rules meet: state carried
// wrongly from one sequence or one text to the next, a sequence broken off by another, a
// clear or move at an edge after a scroll, attributes that drift over a long stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "pc/host/program_machine.h"
#include "screen_fixture.h"
#include "tests/support/case_name.h"

namespace {

// A BEL read as plain text, or replayed by an unknown command, logs this; one that AsText sends
// through Write logs kConsoleBell.
const std::string kTwoTones = "on 400;wait 150;on 300;wait 100;off;";
// The console's own sound for a BEL written to it (the platform's documented bell).
const std::string kConsoleBell = "on 800;wait 100;off;";

// The console: 80 x 25 cells, a cursor, the attribute.
struct ModelConsole {
  // Cells are indexed from 0 while the cursor and the arguments of Blank, Goto and ClearRegion
  // count from 1, hence the "- 1" at the accesses.
  uint8_t chars[kRows][kColumns];
  uint8_t attrs[kRows][kColumns];
  int column = 1, row = 1;
  uint8_t attr = 0x07;
  int scrolled = 0;
  std::string speaker;

  ModelConsole() {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) chars[r][c] = ' ', attrs[r][c] = 0x07;
  }
  void Blank(int r, int fromColumn) {
    for (int c = fromColumn; c <= kColumns; ++c)
      chars[r - 1][c - 1] = ' ', attrs[r - 1][c - 1] = attr;
  }
  // Keeps the column. On the last row the text moves up and the new row is blanked in the
  // attribute in force, so the caller's attribute decides its colour.
  void Down() {
    if (row < kRows) {
      ++row;
      return;
    }
    for (int r = 1; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c)
        chars[r - 1][c] = chars[r][c], attrs[r - 1][c] = attrs[r][c];
    Blank(kRows, 1);
    ++scrolled;
  }
  void Write(uint8_t ch) {
    if (ch == 13) {
      column = 1;
    } else if (ch == 10) {
      Down();
    } else if (ch == 8) {
      // Stops at column 1 and does not go back to the row above.
      if (column > 1) --column;
    } else if (ch == 7) {
      speaker += kConsoleBell;
    } else {
      chars[row - 1][column - 1] = ch;
      attrs[row - 1][column - 1] = attr;
      // The wrap comes at once, not with the next character: a character in column 80 of row 25
      // scrolls the screen straight away.
      if (++column > kColumns) {
        column = 1;
        Down();
      }
    }
  }
  void Clear() {
    for (int r = 1; r <= kRows; ++r) Blank(r, 1);
    column = row = 1;
  }
  // A target outside the screen drops the whole move instead of stopping at the edge, so 10 rows
  // down from row 20 leaves the cursor on row 20.
  void Goto(int c, int r) {
    if (c >= 1 && c <= kColumns && r >= 1 && r <= kRows) column = c, row = r;
  }
};

// The interpreter, step by step as its rules describe it.
struct ModelAnsi {
  ModelConsole& con;
  // 0 is plain text, 1 follows ESC, 2 follows "[", 3 follows ";" and 4 follows a digit. The test
  // compares this number with ParserState, so the values must agree.
  int state = 0;
  std::string pending;
  std::string params[5];
  int count = 1;
  bool bold = false, blink = false, reverse = false;
  int savedColumn = 1, savedRow = 1;

  explicit ModelAnsi(ModelConsole& console) : con(console) {}

  // Ends a sequence but keeps the rendition flags and the saved cursor, which carry over to later
  // sequences.
  void Reset() {
    state = 0;
    pending.clear();
    count = 1;
    for (std::string& p : params) p.clear();
  }
  // The bytes go straight to the console, so a form feed here is stored as a character and does
  // not clear the screen.
  void AsText() {
    for (char ch : pending) con.Write(static_cast<uint8_t>(ch));
    Reset();
  }
  // The first row is cleared from fc, the last up to tc and those between in full: from column 10
  // of row 5 to the screen's end, row 5 loses columns 10 to 80 and rows 6 to 25 go entirely.
  void ClearRegion(int fc, int fr, int tc, int tr) {
    int c0 = con.column, r0 = con.row;
    for (int r = fr; r <= tr; ++r) {
      int from = r == fr ? fc : 1, to = r == tr ? tc : kColumns;
      for (int c = from; c <= to; ++c)
        con.chars[r - 1][c - 1] = ' ', con.attrs[r - 1][c - 1] = con.attr;
    }
    con.column = c0, con.row = r0;
  }
  static uint8_t Swap(uint8_t a) { return static_cast<uint8_t>((a << 4) | (a >> 4)); }
  // Colours are changed on the unswapped attribute, which is swapped back before bold and blink
  // are added. The blink bit therefore takes part in the next swap: for 0;5;7;31;42 the attribute
  // runs 0x07, 0x87, 0xF8, 0xC8, 0xC2.
  void Rendition(int v) {
    // Turns the ANSI colour order into the PC's, where red and blue trade places: 31 gives 4 and
    // 34 gives 1.
    static const int pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    uint8_t a = con.attr;
    if (reverse) a = Swap(a);
    uint8_t fg = a & 0x0F, bg = a & 0xF0;
    if (v == 0) {
      a = 0x07, bold = blink = reverse = false;
    } else if (v == 1 || v == 4) {
      bold = true;
    } else if (v == 5 || v == 6) {
      blink = true;
    } else if (v == 7) {
      reverse = true;
    } else if (v == 8) {
      a = 0;
    } else if (v == 27) {
      reverse = false;
    } else if (v >= 30 && v <= 37) {
      a = static_cast<uint8_t>(bg | pc[v - 30]);
    } else if (v >= 40 && v <= 47) {
      a = static_cast<uint8_t>(fg | (pc[v - 40] << 4));
    }
    if (reverse) a = Swap(a);
    if (bold) a |= 0x08;
    if (blink) a |= 0x80;
    con.attr = a;
  }
  void CarryOut(char command) {
    int v[5];
    bool missing[5];
    for (int i = 0; i < 5; ++i) {
      missing[i] = params[i].empty();
      // An empty parameter counts as 1, so a bare "m" turns bold on. The five digits Step keeps at
      // most cannot overflow stoi.
      v[i] = missing[i] ? 1 : std::stoi(params[i]);
    }
    if ((command == 'J' || command == 'K') && missing[0]) v[0] = 2;
    if (command >= 'A' && command <= 'D' && v[0] == 0) v[0] = 1;
    int c = con.column, r = con.row;
    switch (command) {
      case 'H':
      case 'f':
        // Row comes first, then column. Values below 1 are raised to 1, but one past the far edge
        // makes Goto ignore the move.
        con.Goto(v[1] < 1 ? 1 : v[1], v[0] < 1 ? 1 : v[0]);
        break;
      case 'A':
        con.Goto(c, r - v[0] < 1 ? 1 : r - v[0]);
        break;
      case 'B':
        con.Goto(c, r + v[0]);
        break;
      case 'C':
        con.Goto(c + v[0], r);
        break;
      case 'D':
        con.Goto(c - v[0] < 1 ? 1 : c - v[0], r);
        break;
      case 'J':
        if (v[0] == 0) ClearRegion(c, r, kColumns, kRows);
        if (v[0] == 1) ClearRegion(1, 1, c, r);
        // Unlike the partial clears and K, this also sends the cursor home.
        if (v[0] == 2) con.Clear();
        break;
      case 'K':
        if (v[0] == 0) ClearRegion(c, r, kColumns, r);
        if (v[0] == 1) ClearRegion(1, r, c, r);
        if (v[0] == 2) ClearRegion(1, r, kColumns, r);
        break;
      case 'h':
      case 'l':
        break;
      case 'm':
        for (int i = 0; i < count; ++i) Rendition(v[i]);
        break;
      case 's':
        savedColumn = c, savedRow = r;
        break;
      case 'u':
        con.Goto(savedColumn, savedRow);
        break;
      // An unknown command shows the collected bytes as text, but a form feed among them clears
      // the screen and a BEL plays the two tones.
      default:
        for (char ch : pending) {
          if (ch == 12) {
            con.Clear();
          } else if (ch == 7) {
            con.speaker += kTwoTones;
          } else {
            con.Write(static_cast<uint8_t>(ch));
          }
        }
    }
    Reset();
  }
  void Step(uint8_t ch) {
    // Bytes past the tenth still drive the parser but are lost if the sequence is later shown as
    // text.
    if (pending.size() < 10) pending += static_cast<char>(ch);
    if (state == 0) {
      if (ch == 27) {
        state = 1;
      } else if (ch == 10) {
        uint8_t a = con.attr;
        // A scroll caused by this line feed must bring in a row on black, so background and blink
        // are masked off for the write. A scroll caused by wrapping keeps the full attribute.
        con.attr = a & 0x0F;
        con.Write(ch);
        con.attr = a;
      } else if (ch == 12) {
        con.Clear();
      } else if (ch == 7) {
        con.speaker += kTwoTones;
      } else {
        con.Write(ch);
      }
      // This drops the ESC as well, so an unknown ESC [ 5 z appears as "[5z".
      pending.clear();
    } else if (state == 1) {
      if (ch == '[') {
        state = 2;
      } else {
        AsText();
      }
    } else if (ch >= '0' && ch <= '9') {
      // Digits after the fifth are swallowed: "0001000" is kept as "00010" and means 10.
      if (params[count - 1].size() < 5) params[count - 1] += static_cast<char>(ch);
      state = 4;
    } else if (ch == '=' || ch == '?') {
    } else if (ch == ';') {
      // A second ";" with no digit between, or a sixth parameter, breaks the sequence off. A
      // leading ";" is accepted because the state is still 2, which leaves the first parameter
      // empty.
      if (state == 3 || count == 5) {
        AsText();
      } else {
        state = 3;
        ++count;
      }
    } else {
      CarryOut(static_cast<char>(ch));
    }
  }
};

// Random output: plain text, control characters, and sequences whole or broken, with
// parameter texts whose values stay within 16 bits.
std::string RandomStream(std::mt19937& random, size_t length) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Repeated letters are drawn more often. The letters and control bytes that CarryOut has no case
  // for exercise its replay of pending.
  const char* commands = "HfABCDJKhlmsummmmHJKzZMx \x07\x0c\x1b\n";
  const int numbers[] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  10, 12, 20, 24, 25,  26,  27,
                         30, 31, 33, 34, 37, 40, 41, 44, 47, 79, 80, 81, 99, 255, 256, 1000};
  std::string out;
  while (out.size() < length) {
    switch (pick(10)) {
      case 0:
      case 1:
      case 2: {
        int n = 1 + pick(30);
        for (int i = 0; i < n; ++i) out += static_cast<char>("abcxyz \x1e\x1f\xfe\xb3"[pick(11)]);
        break;
      }
      case 3:
        out += "\r\n\x08\x0c\x07\n\n\n"[pick(8)];
        break;
      default: {
        out += '\x1b';
        if (pick(12) == 0) {
          out += "x?\x07\n\x1b"[pick(5)];
          break;
        }
        out += '[';
        // Up to six parameters, one more than the parser accepts, so the overflow path is reached
        // too.
        int params = pick(7);
        for (int i = 0; i < params; ++i) {
          if (pick(8) == 0) out += "?="[pick(2)];
          if (pick(5) != 0) {
            out += std::string(static_cast<size_t>(pick(6) == 0 ? pick(3) + 1 : 0), '0');
            out += std::to_string(numbers[pick(sizeof numbers / sizeof numbers[0])]);
          }
          if (i + 1 < params) out += pick(15) == 0 ? ";;" : ";";
        }
        // About one sequence in ten gets no final byte, so whatever follows, even in the next
        // round, continues or ends it.
        if (pick(10) != 0)
          out += commands[pick(static_cast<int>(std::char_traits<char>::length(commands)))];
      }
    }
  }
  return out;
}

// Bytes as C string text, for a failure message that can be pasted into a test.
std::string Escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char ch : bytes) {
    if (ch >= 0x20 && ch < 0x7F && ch != '\\' && ch != '"') {
      out += static_cast<char>(ch);
    } else {
      char hex[8];
      // The empty pair of quotes ends the literal after the two hex digits; otherwise a following
      // "a" would be read as a third.
      snprintf(hex, sizeof hex, "\\x%02x\"\"", ch);
      out += hex;
    }
  }
  return out;
}

class LocalAnsiModel : public ScreenTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(LocalAnsiModel, RandomStreamsMatchTheModel) {
  std::mt19937 random(GetParam());
  ModelConsole console;
  // Console and model live through all the rounds, as the real screen does, so state left by one
  // stream meets the next.
  ModelAnsi model(console);
  for (int round = 0; round < 40; ++round) {
    std::string bytes = RandomStream(random, 40 + random() % 400);
    size_t at = 0;
    while (at < bytes.size()) {
      // At most 255 bytes, the most a String255 can hold; cuts fall anywhere, also inside a
      // sequence.
      size_t piece = 1 + random() % 255;
      std::string part = bytes.substr(at, piece);
      WriteLocal(String255(part.data(), part.size()));
      for (char ch : part) model.Step(static_cast<uint8_t>(ch));
      at += part.size();
      // Shows this round's bytes up to the failure; effects of earlier rounds are reproduced by
      // running the seed again.
      std::string where = "seed " + std::to_string(GetParam()) + " round " + std::to_string(round) +
                          " after " + Escaped(bytes.substr(0, at));
      ASSERT_EQ(Cursor(), std::make_pair(console.column, console.row)) << where;
      ASSERT_EQ(PcConsoleAttr(), console.attr) << where;
      ASSERT_EQ(PcConsoleScrollCount(), console.scrolled) << where;
      ASSERT_EQ(PcHostSpeakerLog(), console.speaker) << where;
      ASSERT_EQ(LocalAnsiState.ParserState, model.state) << where;
      for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
          ASSERT_EQ(Char(c, r), console.chars[r - 1][c - 1]) << where << " at " << c << "," << r;
          ASSERT_EQ(Attr(c, r), console.attrs[r - 1][c - 1]) << where << " at " << c << "," << r;
        }
      }
    }
  }
}

// Range leaves out its end, so the seeds are 1 to 20.
INSTANTIATE_TEST_SUITE_P(Seeds, LocalAnsiModel, ::testing::Range(1u, 21u), NumberedName{"seed"});

}  // namespace
