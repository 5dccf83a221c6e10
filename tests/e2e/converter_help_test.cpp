// The converter's help screen and banner in real runs: the help's header box cell by cell
// and the banner's clock (when the help shows, its two forms and that it touches no file
// are cases of the catalogue, tests/e2e/catalogue.json).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter_e2e.h"
#include "tests/support/door_run.h"

namespace {

using namespace converter_e2e;

const std::string kTitle = "VORTALIX v1.60      March 2, 1996";

// The header box on the first four rows: frame in dark grey, funnel, underscores, title
// and credit in bright white, whatever colour the drop file asked for.
TEST(HelpScreenBoxTest, HeaderBoxIsDrawnCellByCellInItsColours) {
  for (bool withDropFile : {false, true}) {
    TempDir dir;
    // A drop file of a caller without ANSI: the help turns ANSI on all the same.
    if (withDropFile) {
      door_run::MakeNodeFiles(dir, 0,
                              {"--user-name", "SYSOP", "--local-logon", "1", "--ansi", "0"});
    }
    ProgramRun run = RunProgram(dir, {"/?"}, {{"PCEXPRESS", dir.path()}});
    ASSERT_EQ(run.exitLevel, 255) << run.err;
    ASSERT_EQ(run.screen.rows.size(), 25u) << run.err;

    EXPECT_EQ(run.screen.RowText(1), std::string(37, ' ') + "______");
    EXPECT_EQ(run.screen.RowText(2), "┌" + door_run::Repeat(door_run::kLine, 36) + "\\    /" +
                                         door_run::Repeat(door_run::kLine, 35) + "┐");
    EXPECT_EQ(run.screen.Cells(3, 1, 45), "│ " + kTitle + "   \\  /   ");
    EXPECT_EQ(run.screen.Cells(3, 78, 80), " │ ");
    EXPECT_EQ(run.screen.RowText(4), "└" + door_run::Repeat(door_run::kLine, 38) + "\\/" +
                                         door_run::Repeat(door_run::kLine, 37) + "┘");

    EXPECT_EQ(run.screen.Attrs(1, 38, 43), AttrRun(0x0F, 6));
    EXPECT_EQ(run.screen.Attrs(2, 1, 37), AttrRun(0x08, 37));
    EXPECT_EQ(run.screen.Attrs(2, 38, 43), AttrRun(0x0F, 6));
    EXPECT_EQ(run.screen.Attrs(2, 44, 79), AttrRun(0x08, 36));
    EXPECT_EQ(run.screen.Attrs(3, 1, 2), AttrRun(0x08, 2));
    EXPECT_EQ(run.screen.Attrs(3, 3, 35), AttrRun(0x0F, 33));
    EXPECT_EQ(run.screen.Attrs(3, 36, 38), AttrRun(0x08, 3));
    EXPECT_EQ(run.screen.Attrs(3, 39, 42), AttrRun(0x0F, 4));
    EXPECT_EQ(run.screen.Attrs(3, 43, 45), AttrRun(0x08, 3));
    // The credit fills columns 46 to 77 in bright white: 32 characters.
    EXPECT_EQ(run.screen.Attrs(3, 46, 77), AttrRun(0x0F, 32));
    EXPECT_EQ(run.screen.Attrs(3, 78, 79), AttrRun(0x08, 2));
    EXPECT_EQ(run.screen.Attrs(4, 1, 39), AttrRun(0x08, 39));
    EXPECT_EQ(run.screen.Attrs(4, 40, 41), AttrRun(0x0F, 2));
    EXPECT_EQ(run.screen.Attrs(4, 42, 79), AttrRun(0x08, 38));

    // "|07" then the short form in light grey, and nothing after the help line.
    EXPECT_EQ(run.screen.RowText(5),
              "  Syntax: VORTALIX <node> <up> <down> [Max cps] [replacement unwanted cps's]");
    EXPECT_EQ(run.screen.RowText(6), "  Help  : VORTALIX -?");
    EXPECT_EQ(run.screen.Attr(1, 5), 0x07) << "with drop file: " << withDropFile;
    EXPECT_EQ(run.screen.Attr(21, 6), 0x07);
    EXPECT_EQ(run.screen.RowText(7), "");
    EXPECT_EQ(run.screen.cursorColumn, 1);
    EXPECT_EQ(run.screen.cursorRow, 7);
  }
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
      {"2001-01-07 03:04:09", "Sun 01/07/2001, 03:04:09"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("DSZ.LOG", "");
    ProgramRun run =
        RunProgram(dir, {"1", "z", "Z"}, {{"DSZLOG", "DSZ.LOG"}, {"PCSIM_CLOCK", c.clock}});
    EXPECT_EQ(run.exitLevel, 0) << c.clock << ": " << run.err;
    std::vector<std::string> rows = run.screen.RowTexts(4);
    std::vector<std::string> expected = Banner(c.shown);
    // The credit line's wording is the makers' own: its frame and width only.
    EXPECT_EQ(rows[0], expected[0]) << c.clock;
    EXPECT_EQ(rows[1], expected[1]) << c.clock;
    EXPECT_EQ(run.screen.Cells(3, 1, 1), "|") << c.clock;
    EXPECT_EQ(run.screen.Cells(3, 79, 80), "| ") << c.clock;
    EXPECT_EQ(rows[3], expected[3]) << c.clock;
  }
}

// Help and door switches outside their positions: "-?" as arguments 4 to 9 neither shows
// a help nor reaches the door's switch parser; as speed settings it reads as 0.
TEST(ArgumentPositionTest, HelpLookalikesAfterTheThirdArgumentRunNormally) {
  TempDir dir;
  dir.Write("DSZ1.LOG", CrLfLines({LogLine("z", "5000", "19200", "1678", "C:\\UP\\A.ZIP")}));
  ProgramRun run = RunProgram(dir, {"1", "z", "Z", "-?", "/?", "-?", "-L", "-N5", "/?"},
                              {{"DSZLOG", "DSZ1.LOG"}});
  EXPECT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_EQ(run.screen.RowText(2), Banner()[1]);
  // Both settings read as 0: the speed above 0 becomes 0.
  EXPECT_EQ(dir.Read("PCETRANS.1"), Record(1, "C:\\UP\\A.ZIP", "A.ZIP", 0, 5000, 0));
  EXPECT_EQ(run.screen.RowText(5),
            Screen("      Download   \x1F       5000 bytes    -       0 cps    -    A.ZIP"));
  EXPECT_FALSE(dir.Exists("DSZ1.LOG"));
}

}  // namespace
