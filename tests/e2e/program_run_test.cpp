// The runner itself: a clean environment, the exit level, captured output, the time limit
// and the screen dump, checked with the shell as the program.
#include "tests/support/program_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Runs `script` as the argument of `sh -c` in `dir`. The program's exit level is therefore the
// shell's own, and each test picks it with its last command.
ProgramRun Shell(const TempDir& dir, const std::string& script,
                 const std::map<std::string, std::string>& env = {}, int timeout = 20) {
  return RunProgram(dir, {"-c", script}, env, "/bin/sh", timeout);
}

TEST(ProgramRunTest, PassesOnlyTheGivenEnvironmentAndPath) {
  TempDir dir;
  // A pipeline ends with the status of its last command, here sort, so the 7 can only come from
  // the explicit exit.
  ProgramRun run = Shell(dir, "env | sort; exit 7", {{"DSZLOG", "X.LOG"}});
  EXPECT_EQ(run.exitLevel, 7);
  EXPECT_NE(run.out.find("DSZLOG=X.LOG\n"), std::string::npos);
  EXPECT_NE(run.out.find("PCSIM_CLOCK=1996-03-02 09:05:07\n"), std::string::npos);
  EXPECT_NE(run.out.find("PCSIM_SCREEN=" + dir.path() + "/"), std::string::npos);
  EXPECT_NE(run.out.find("PATH="), std::string::npos);
  EXPECT_EQ(run.out.find("HOME="), std::string::npos);
}

TEST(ProgramRunTest, RunsInTheDirectoryAndSeparatesTheStreams) {
  TempDir dir;
  ProgramRun run = Shell(dir, "pwd; echo oops >&2; test -t 1 || echo notty");
  EXPECT_EQ(run.exitLevel, 0);
  EXPECT_EQ(run.out, dir.path() + "\nnotty\n");
  EXPECT_EQ(run.err, "oops\n");
}

// A descriptor the test opened without O_CLOEXEC is no longer open in the program unless
// it is handed over; the standard three always are.
TEST(ProgramRunTest, HandsOverOnlyTheGivenDescriptors) {
  TempDir dir;
  int kept[2], other[2];
  ASSERT_EQ(pipe(kept), 0);
  ASSERT_EQ(pipe(other), 0);
  std::string script;
  // The probes run in this order, which fixes the order of the numbers in the expected output.
  // `$$` is the shell's own process id, so each probe looks at the shell's descriptors.
  for (int fd : {0, 1, 2, kept[0], kept[1], other[0], other[1]})
    script += "[ -e /proc/$$/fd/" + std::to_string(fd) + " ] && echo " + std::to_string(fd) + "; ";
  // The last probe is for a descriptor that should be closed and so fails; without `exit 0` its
  // status would become the exit level.
  ProgramRun run = RunProgram(dir, {"-c", script + "exit 0"}, {}, "/bin/sh", 20, {kept[1]});
  // The pipes stay open in the test until the run is over; closed earlier, their absence in the
  // program would prove nothing.
  for (int fd : {kept[0], kept[1], other[0], other[1]}) close(fd);
  EXPECT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_EQ(run.out, "0\n1\n2\n" + std::to_string(kept[1]) + "\n");
}

TEST(ProgramRunTest, KillsAProgramThatOverrunsItsTime) {
  TempDir dir;
  ProgramRun run = Shell(dir, "sleep 30 & wait", {}, 1);
  // An exit status lies in 0 to 255, so -1 cannot be mistaken for one.
  EXPECT_EQ(run.exitLevel, -1);
}

TEST(ProgramRunTest, ReadsTheScreenDump) {
  TempDir dir;
  // The dump is 25 rows of 80 characters, 25 rows of 80 two-digit hex attributes, then the
  // cursor's column and row.
  std::string blank(80, ' '), grey;
  for (int i = 0; i < 80; ++i) grey += "07";
  std::string dump = "Hello" + blank.substr(5) + "\n";
  dump += "a\u2502b" + blank.substr(3) + "\n";  // a cell of three bytes between two of one
  for (int i = 2; i < 25; ++i) dump += blank + "\n";
  dump += "1F4E" + grey.substr(4) + "\n";
  for (int i = 1; i < 25; ++i) dump += grey + "\n";
  dump += "6 2\n";
  dir.Write("dump.src", dump);
  ProgramRun run = Shell(dir, "cp dump.src \"$PCSIM_SCREEN\"");
  ASSERT_EQ(run.screen.rows.size(), 25u);
  ASSERT_EQ(run.screen.attrs.size(), 25u);
  EXPECT_EQ(run.screen.RowText(1), "Hello");
  EXPECT_EQ(run.screen.RowText(2), "a\u2502b");
  EXPECT_EQ(run.screen.RowText(3), "");
  // The last argument is an inclusive column: 2 to 4 gives three cells, counted as characters and
  // not as UTF-8 bytes.
  EXPECT_EQ(run.screen.Cells(2, 2, 4), "\u2502b ");
  EXPECT_EQ(run.screen.Attrs(1, 1, 3), "1F4E07");
  // Column first, then row: the cell at column 1 of row 2 would give 07.
  EXPECT_EQ(run.screen.Attr(2, 1), 0x4E);
  EXPECT_EQ(AttrRun(0x4E, 2), "4E4E");
  EXPECT_EQ(run.screen.Text(), "Hello\na\u2502b\n");
  EXPECT_EQ(run.screen.cursorColumn, 6);
  EXPECT_EQ(run.screen.cursorRow, 2);
}

TEST(TempDirTest, RemovesReadOnlyContentsWithoutFollowingLinks) {
  std::string path;
  TempDir outside;
  outside.Write("keep.txt", "keep");
  {
    TempDir dir;
    path = dir.path();
    dir.Write("sub/file.txt", "abc");
    EXPECT_EQ(dir.Read("sub/file.txt"), "abc");
    // Entries of a directory without write permission cannot be unlinked by an ordinary user, so
    // the removal has to restore the permission first.
    ASSERT_EQ(Shell(dir, "ln -s " + outside.path() + " link && chmod 555 sub").exitLevel, 0);
    EXPECT_TRUE(dir.Exists("link"));
  }
  EXPECT_NE(Shell(outside, "test -e " + path).exitLevel, 0);
  EXPECT_EQ(outside.Read("keep.txt"), "keep");
}

TEST(Cp437Test, MapsGlyphs) {
  EXPECT_EQ(Cp437ToUtf8("A\x1f\x1e\xfe-`'"), "A\u25BC\u25B2\u25A0-`'");
  // The explicit length keeps the leading NUL, at which a plain literal would end as an empty
  // string.
  EXPECT_EQ(Cp437ToUtf8(std::string("\0\x7f\xff", 3)), " \u2302\u00A0");
}

}  // namespace
