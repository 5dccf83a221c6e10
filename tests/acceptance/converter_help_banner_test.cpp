// The help screen and the banner as the sysop sees them: the header box cell by cell with
// its colours, the help texts piece by piece, and the banner's clock for every weekday.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "converter/banner.h"
#include "converter/help_screen.h"
#include "door/door_state.h"
#include "door/local_ansi.h"
#include "pc/host/host_console.h"
#include "tests/e2e/converter_e2e.h"
#include "tests/e2e/host_files_support.h"

namespace {

using converter_e2e::Banner;

const std::string kTitle = "VORTALIX v1.60      March 2, 1996";

std::string Repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// The attribute of a cell (1-based) in the dump.
int Attr(const ProgramRun& run, int column, int row) {
  return std::stoi(run.screen.attrs[row - 1].substr(2 * (column - 1), 2), nullptr, 16);
}

// Attributes of columns first..last of a row, as one hex text.
std::string Attrs(const ProgramRun& run, int row, int first, int last) {
  return run.screen.attrs[row - 1].substr(2 * (first - 1), 2 * (last - first + 1));
}

std::string Hex(int attr, int count) {
  static const char* digits = "0123456789ABCDEF";
  std::string two = {digits[attr >> 4], digits[attr & 15]};
  return Repeat(two, count);
}

// The cells of a dump row, each its UTF-8 glyph.
std::vector<std::string> Cells(const ProgramRun& run, int row) {
  std::vector<std::string> cells;
  const std::string& text = run.screen.rows[row - 1];
  for (size_t at = 0; at < text.size();) {
    size_t width = 1;
    unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead >= 0xF0)
      width = 4;
    else if (lead >= 0xE0)
      width = 3;
    else if (lead >= 0xC0)
      width = 2;
    cells.push_back(text.substr(at, width));
    at += width;
  }
  return cells;
}

std::string CellRange(const ProgramRun& run, int row, int first, int last) {
  std::vector<std::string> cells = Cells(run, row);
  std::string text;
  for (int column = first; column <= last; ++column) text += cells.at(column - 1);
  return text;
}

// The header box on the first four rows: frame in dark grey, funnel, underscores, title
// and credit in bright white, whatever colour the drop file asked for.
TEST(HelpScreenBoxTest, HeaderBoxIsDrawnCellByCellInItsColours) {
  for (bool withDropFile : {false, true}) {
    TempDir dir;
    // A drop file of a caller without ANSI: the help turns ANSI on all the same.
    if (withDropFile) {
      door_e2e::MakeNodeFiles(dir, 0,
                              {"--user-name", "SYSOP", "--local-logon", "1", "--ansi", "0"});
    }
    ProgramRun run = RunProgram(dir, {"/?"}, {{"PCEXPRESS", dir.path()}});
    ASSERT_EQ(run.exitLevel, 255) << run.err;
    ASSERT_EQ(run.screen.rows.size(), 25u) << run.err;

    EXPECT_EQ(run.screen.RowText(1), std::string(37, ' ') + "______");
    EXPECT_EQ(run.screen.RowText(2), "┌" + Repeat("─", 36) + "\\    /" + Repeat("─", 35) + "┐");
    EXPECT_EQ(CellRange(run, 3, 1, 45), "│ " + kTitle + "   \\  /   ");
    EXPECT_EQ(CellRange(run, 3, 78, 80), " │ ");
    EXPECT_EQ(run.screen.RowText(4), "└" + Repeat("─", 38) + "\\/" + Repeat("─", 37) + "┘");

    EXPECT_EQ(Attrs(run, 1, 38, 43), Hex(0x0F, 6));
    EXPECT_EQ(Attrs(run, 2, 1, 37), Hex(0x08, 37));
    EXPECT_EQ(Attrs(run, 2, 38, 43), Hex(0x0F, 6));
    EXPECT_EQ(Attrs(run, 2, 44, 79), Hex(0x08, 36));
    EXPECT_EQ(Attrs(run, 3, 1, 2), Hex(0x08, 2));
    EXPECT_EQ(Attrs(run, 3, 3, 35), Hex(0x0F, 33));
    EXPECT_EQ(Attrs(run, 3, 36, 38), Hex(0x08, 3));
    EXPECT_EQ(Attrs(run, 3, 39, 42), Hex(0x0F, 4));
    EXPECT_EQ(Attrs(run, 3, 43, 45), Hex(0x08, 3));
    // The credit fills columns 46 to 77 in bright white: 32 characters.
    EXPECT_EQ(Attrs(run, 3, 46, 77), Hex(0x0F, 32));
    EXPECT_EQ(Attrs(run, 3, 78, 79), Hex(0x08, 2));
    EXPECT_EQ(Attrs(run, 4, 1, 39), Hex(0x08, 39));
    EXPECT_EQ(Attrs(run, 4, 40, 41), Hex(0x0F, 2));
    EXPECT_EQ(Attrs(run, 4, 42, 79), Hex(0x08, 38));

    // "|07" then the short form in light grey, and nothing after the help line.
    EXPECT_EQ(run.screen.RowText(5),
              "  Syntax: VORTALIX <node> <up> <down> [Max cps] [replacement unwanted cps's]");
    EXPECT_EQ(run.screen.RowText(6), "  Help  : VORTALIX -?");
    EXPECT_EQ(Attr(run, 1, 5), 0x07) << "with drop file: " << withDropFile;
    EXPECT_EQ(Attr(run, 21, 6), 0x07);
    EXPECT_EQ(run.screen.RowText(7), "");
    EXPECT_EQ(run.screen.cursorColumn, 1);
    EXPECT_EQ(run.screen.cursorRow, 7);
  }
}

// What the help hands to the print operations, piece by piece and with every blank.
struct Piece {
  std::string text;
  bool lineEnd;
  bool operator==(const Piece& other) const {
    return text == other.text && lineEnd == other.lineEnd;
  }
};

std::vector<Piece>& Pieces() {
  static std::vector<Piece> pieces;
  return pieces;
}

void RecordPrint(const ShortStringBase& text) {
  Pieces().push_back({std::string(text.Data(), text.Length()), false});
}
void RecordPrintLine(const ShortStringBase& text) {
  Pieces().push_back({std::string(text.Data(), text.Length()), true});
}
void RecordNewLine() {
  Pieces().push_back({"\r\n", false});
}
constexpr OutputSink kRecorder{&RecordPrint, &RecordPrintLine, &RecordNewLine};

std::vector<Piece> HelpPieces(const char* firstArgument) {
  Pieces().clear();
  PcHostConsoleReset();
  LocalAnsiReset();
  DoorState.AnsiEnabled = false;
  DoorState.LocalMode = true;
  DoorState.CarrierCheck = false;
  ShowHelpScreen(String255(firstArgument), kRecorder);
  EXPECT_TRUE(DoorState.AnsiEnabled) << firstArgument;
  return Pieces();
}

const std::vector<Piece> kLongHelp = {
    {"  This program converts the DSZLOG so that PCE understands what happend during", true},
    {"  a filetransfer! The first 3 parameters are needed. Parameter 4 and 5 are op-", true},
    {"  tional. Parameter 1 is for your nodenumber. Parameter 2 and 3 have to be the", true},
    {"  exact match of the upload- en downloadstring in your DSZx.LOG! Often small", true},
    {"  letters stand for the uploadstring and CAPITAL letters stand for the down-", true},
    {"  loadstring! Remember that if a user uploads, your BBS is DOWNLOADING!", true},
    {"  Parameter 4 and 5 can be used to cut down unwanted cps's so that your bulls", true},
    {"  stay normal. Example of a good syntax: VORTALIX 1 h H 6000 3000. This line", true},
    {"  converts your DSZLOG for node 1 and HydraCom or HS/Link. It also cuts down", true},
    {"  cps's higher than 6000 and brings them back to 3000! Use this COOL tool!", true},
    // One blank, 77 hyphens, one blank: the trailing blank is part of the line.
    {" " + std::string(77, '-') + " ", true},
};
const Piece kGrey = {"|07", false};
const Piece kSyntax = {
    "  Syntax: VORTALIX <node> <up> <down> [Max cps] [replacement unwanted cps's]", true};
const Piece kHelpLine = {"  Help  : VORTALIX -?", true};

TEST(HelpScreenPiecesTest, LongAndShortFormsGoOutLineByLine) {
  std::vector<Piece> longForm = {kGrey};
  longForm.insert(longForm.end(), kLongHelp.begin(), kLongHelp.end());
  longForm.push_back(kSyntax);
  EXPECT_TRUE(HelpPieces("-?") == longForm);

  const std::vector<Piece> shortForm = {kGrey, kSyntax, kHelpLine};
  for (const char* first : {"/?", "", "1", "-h"})
    EXPECT_TRUE(HelpPieces(first) == shortForm) << first;
}

TEST(HelpScreenPiecesTest, HelpIsWantedOnlyForShortLinesOrAHelpSwitchFirst) {
  EXPECT_TRUE(HelpWanted(0, String255("")));
  EXPECT_TRUE(HelpWanted(2, String255("1")));
  EXPECT_FALSE(HelpWanted(3, String255("1")));
  EXPECT_TRUE(HelpWanted(5, String255("-?")));
  EXPECT_TRUE(HelpWanted(9, String255("/?")));
  for (const char* first : {"?", "-h", "/h", "-?x", " -?", "\\?", "-H"})
    EXPECT_FALSE(HelpWanted(3, String255(first))) << first;
}

// The title line of the banner: one Print up to the day name and its blank, one Print per
// clock figure and separator, the closing " |" by PrintLine.
TEST(BannerPiecesTest, TitleLineGoesOutInItsPieces) {
  Pieces().clear();
  RunDate date;
  date.Year = 1996;
  date.Month = 3;
  date.Day = 2;
  date.DayOfWeek = 6;
  RunTime time;
  time.Hour = 9;
  time.Minute = 5;
  time.Second = 7;
  ShowBanner(date, time, kRecorder);
  const std::vector<Piece> expected = {
      {"." + std::string(77, '-') + ".", true},
      {"| DSZLOG-CONVERTER FOR PCEXPRESS 1.19+     v1.60     Sat ", false},
      {"03", false},
      {"/", false},
      {"02", false},
      {"/", false},
      {"1996", false},
      {", ", false},
      {"09", false},
      {":", false},
      {"05", false},
      {":", false},
      {"07", false},
      {" |", true},
  };
  ASSERT_EQ(Pieces().size(), expected.size() + 2);
  EXPECT_TRUE(std::vector<Piece>(Pieces().begin(), Pieces().begin() + 14) == expected);
  const Piece& credit = Pieces()[14];
  EXPECT_TRUE(credit.lineEnd);
  EXPECT_EQ(credit.text.size(), 79u);
  EXPECT_EQ(credit.text.front(), '|');
  EXPECT_EQ(credit.text.back(), '|');
  EXPECT_TRUE(Pieces()[15] == (Piece{"`" + std::string(77, '-') + "'", true}));
}

// Each weekday by its name, the date month first with four-digit years, the clock on 24
// hours with two digits per field.
TEST(BannerClockTest, EveryWeekdayAndTwoDigitFields) {
  const struct {
    const char* clock;
    const char* shown;
  } cases[] = {
      {"1996-03-03 00:00:00", "Sun 03/03/1996, 00:00:00"},
      {"2024-03-04 10:10:10", "Mon 03/04/2024, 10:10:10"},
      {"1980-01-01 01:02:03", "Tue 01/01/1980, 01:02:03"},
      {"1996-03-06 09:05:07", "Wed 03/06/1996, 09:05:07"},
      {"2099-12-31 23:59:59", "Thu 12/31/2099, 23:59:59"},
      {"1999-12-31 12:30:45", "Fri 12/31/1999, 12:30:45"},
      {"2000-02-29 19:09:01", "Tue 02/29/2000, 19:09:01"},
      {"1996-03-02 09:05:07", "Sat 03/02/1996, 09:05:07"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("DSZ.LOG", "");
    ProgramRun run =
        RunProgram(dir, {"1", "z", "Z"}, {{"DSZLOG", "DSZ.LOG"}, {"PCSIM_CLOCK", c.clock}});
    EXPECT_EQ(run.exitLevel, 0) << c.clock << ": " << run.err;
    std::vector<std::string> rows;
    for (int row = 1; row <= 4; ++row) rows.push_back(run.screen.RowText(row));
    std::vector<std::string> expected = Banner(c.shown);
    // The credit line's wording is the makers' own: its frame and width only.
    EXPECT_EQ(rows[0], expected[0]) << c.clock;
    EXPECT_EQ(rows[1], expected[1]) << c.clock;
    EXPECT_EQ(CellRange(run, 3, 1, 1), "|") << c.clock;
    EXPECT_EQ(CellRange(run, 3, 79, 80), "| ") << c.clock;
    EXPECT_EQ(rows[3], expected[3]) << c.clock;
  }
}

}  // namespace

namespace {

// Help and door switches outside their positions: "-?" as arguments 4 to 9 neither shows
// a help nor reaches the door's switch parser; as speed settings it reads as 0.
TEST(ArgumentPositionTest, HelpLookalikesAfterTheThirdArgumentRunNormally) {
  TempDir dir;
  dir.Write("DSZ1.LOG", converter_e2e::CrLfLines({converter_e2e::LogLine(
                            "z", "5000", "19200", "1678", "C:\\UP\\A.ZIP")}));
  ProgramRun run = RunProgram(dir, {"1", "z", "Z", "-?", "/?", "-?", "-L", "-N5", "/?"},
                              {{"DSZLOG", "DSZ1.LOG"}});
  EXPECT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_EQ(run.screen.RowText(2), Banner()[1]);
  // Both settings read as 0: the speed above 0 becomes 0.
  EXPECT_EQ(dir.Read("PCETRANS.1"), converter_e2e::Record(1, "C:\\UP\\A.ZIP", "A.ZIP", 0, 5000, 0));
  EXPECT_EQ(run.screen.RowText(5),
            converter_e2e::Screen(
                "      Download   \x1F       5000 bytes    -       0 cps    -    A.ZIP"));
  EXPECT_FALSE(dir.Exists("DSZ1.LOG"));
}

}  // namespace
