// vxhost: fields at the host's offsets, texts with escapes, listings, and its refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <string>
#include <vector>

#include "host_file_command.h"
#include "tests/support/program_run.h"

namespace {

struct Result {
  int code;
  std::string out, err;
};

Result Vxhost(const std::vector<std::string>& args) {
  Result r;
  r.code = vxhost::RunVxhost(args, &r.out, &r.err);
  return r;
}

TEST(VxhostTest, WritesFieldsAtTheHostsOffsetsAndKeepsOtherBytes) {
  TempDir dir;
  const std::string drop = dir.path() + "/PCEDOOR.DA3";
  std::string bytes(1704, '\0');
  bytes[1500] = 'K';
  dir.Write("PCEDOOR.DA3", bytes);
  ASSERT_EQ(Vxhost({"drop", drop, "--user-name", "AB", "--time-left", "-2", "--baud", "70000",
                    "--local-logon", "1"})
                .code,
            0);
  std::string after = dir.Read("PCEDOOR.DA3");
  ASSERT_EQ(after.size(), 1704u);
  EXPECT_EQ(after.substr(0, 3),
            "\x02"
            "AB");
  EXPECT_EQ(after.substr(1317, 2), "\xFE\xFF");
  EXPECT_EQ(after.substr(1307, 4), std::string("\x70\x11\x01\x00", 4));
  EXPECT_EQ(after[1383], 1);
  EXPECT_EQ(after[1500], 'K');
}

TEST(VxhostTest, TextsTakeEscapesAndShowThemBack) {
  TempDir dir;
  const std::string config = dir.path() + "/EXPRESS.CF0";
  ASSERT_EQ(
      Vxhost({"config", config, "--colour1", "\\e[0;37m", "--sysop", "C:\\PCE\\ \\xC4\\\\x"}).code,
      0);
  std::string bytes = dir.Read("EXPRESS.CF0");
  EXPECT_EQ(bytes.substr(1920, 8), "\x07\x1b[0;37m");
  EXPECT_EQ(bytes.substr(532, 12),
            "\x0B"
            "C:\\PCE\\ \xC4\\x");
  Result shown = Vxhost({"show", config});
  EXPECT_NE(shown.out.find("  BbsColour1: \\e[0;37m\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("  SysopName: C:\\PCE\\ \\xC4\\\\x\n"), std::string::npos);
}

TEST(VxhostTest, ShowsAShortFileAsSuch) {
  TempDir dir;
  ASSERT_EQ(Vxhost({"node", dir.path(), "0", "--time-left", "7"}).code, 0);
  ASSERT_EQ(Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--size", "100"}).code, 0);
  Result shown = Vxhost({"show", dir.path() + "/PCEDOOR.DA0"});
  EXPECT_NE(shown.out.find("drop file, 100 bytes (shorter than a record of 1704"),
            std::string::npos);
  EXPECT_NE(shown.out.find("  TimeLeft: 0\n"), std::string::npos);
}

TEST(VxhostTest, RefusesWhatTheRecordCannotHold) {
  TempDir dir;
  const std::string drop = dir.path() + "/PCEDOOR.DA0";
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"drop", drop, "--no-such-field", "1"},
           {"drop", drop, "--user-name", std::string(31, 'x')},
           {"drop", drop, "--com-port", "256"},
           {"drop", drop, "--time-left", "40000"},
           {"drop", drop, "--user-name"},
           {"config", dir.path() + "/EXPRESS.CF0", "--computer-type-name", "43=X"},
           {"drop", drop, "--user-name", "\\xZZ"},
           {"node", dir.path(), "10"},
           {"show", dir.path() + "/OTHER.DAT"},
           {"frobnicate"}}) {
    Result r = Vxhost(args);
    EXPECT_EQ(r.code, vxhost::ExitCode::Usage) << args.back();
    EXPECT_EQ(r.err.rfind("vxhost: ", 0), 0u) << args.back();
  }
  EXPECT_FALSE(dir.Exists("PCEDOOR.DA0"));
}

// Numbers are decimal: a leading zero is not octal, and nothing but digits and a sign
// for a signed field is taken.
TEST(VxhostTest, NumbersAreDecimalOnly) {
  TempDir dir;
  const std::string drop = dir.path() + "/PCEDOOR.DA0";
  struct Case {
    const char* value;
    int code;
    int16_t stored;
  };
  const Case cases[] = {{"010", 0, 10},      {"-0010", 0, -10}, {"0x10", 2, 0}, {"+1", 2, 0},
                        {" 1", 2, 0},        {"1 ", 2, 0},      {"1e2", 2, 0},  {"-", 2, 0},
                        {"32767", 0, 32767}, {"", 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.value + "\"");
    std::remove(drop.c_str());
    Result r = Vxhost({"drop", drop, "--time-left", c.value});
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.code != 0) continue;
    const std::string bytes = dir.Read("PCEDOOR.DA0");
    EXPECT_EQ(static_cast<int16_t>(static_cast<uint8_t>(bytes[1317]) |
                                   (static_cast<uint8_t>(bytes[1318]) << 8)),
              c.stored);
  }
  EXPECT_EQ(Vxhost({"config", dir.path() + "/EXPRESS.CF0", "--computer-type-name", "010=X"}).code,
            0);
  EXPECT_EQ(dir.Read("EXPRESS.CF0").substr(1232 + 16 * 10, 2), "\x01X");
  EXPECT_EQ(Vxhost({"drop", drop, "--size", "0x10"}).code, 2);
}

// --size and --record take a count from 0 to 1000000 in decimal digits alone; anything
// else is refused by name before a file is touched.
TEST(VxhostTest, CountsAreDigitsFromNoneToAMillion) {
  TempDir dir;
  const std::string drop = dir.path() + "/PCEDOOR.DA0";
  struct Case {
    const char* option;
    const char* value;
    long length;  // of the file written, or -1 for a refusal
  };
  const Case cases[] = {
      {"--size", "0", 0},
      {"--size", "010", 10},
      {"--size", "1000000", 1000000},
      {"--size", "1000001", -1},
      {"--size", "-0", -1},
      {"--size", "-1", -1},
      {"--size", "+1", -1},
      {"--size", "0x10", -1},
      {"--size", "", -1},
      {"--size", " 1", -1},
      {"--size", "1 ", -1},
      {"--size", "1e3", -1},
      {"--size", "18446744073709551626", -1},
      {"--record", "-0", -1},
      {"--record", "1000001", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " \"" + c.value + "\"");
    std::remove(drop.c_str());
    const std::string kind = std::string(c.option) == "--record" ? "confer" : "drop";
    const std::string path = kind == "drop" ? drop : dir.path() + "/CONFER.CFG";
    Result r = Vxhost({kind, path, c.option, c.value});
    if (c.length < 0) {
      EXPECT_EQ(r.code, vxhost::ExitCode::Usage);
      EXPECT_NE(r.err.find(std::string(c.option) + " wants a count, not \"" + c.value + "\""),
                std::string::npos)
          << r.err;
      EXPECT_FALSE(dir.Exists("PCEDOOR.DA0"));
      EXPECT_FALSE(dir.Exists("CONFER.CFG"));
    } else {
      ASSERT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(static_cast<long>(dir.Read("PCEDOOR.DA0").size()), c.length);
    }
  }
}

// A file longer than its record keeps every byte after it; a conference record in the
// middle changes alone.
TEST(VxhostTest, OnlyTheRecordInQuestionChanges) {
  TempDir dir;
  std::string drop(3 * 1704 + 5, 'D');
  dir.Write("PCEDOOR.DA1", drop);
  ASSERT_EQ(Vxhost({"drop", dir.path() + "/PCEDOOR.DA1", "--user-name", "AB"}).code, 0);
  drop.replace(0, 3,
               "\x02"
               "AB");
  EXPECT_EQ(dir.Read("PCEDOOR.DA1"), drop);
  std::string confer(4 * 718, 'C');
  dir.Write("CONFER.CFG", confer);
  ASSERT_EQ(Vxhost({"confer", dir.path() + "/CONFER.CFG", "--record", "2", "--name", "XY"}).code,
            0);
  const std::string after = dir.Read("CONFER.CFG");
  ASSERT_EQ(after.size(), confer.size());
  EXPECT_EQ(after.substr(0, 1436), confer.substr(0, 1436));
  EXPECT_EQ(after.substr(1436, 3),
            "\x02"
            "XY");
  EXPECT_EQ(after.substr(1439), confer.substr(1439));
}

// An endless device or a FIFO is read for one record and one byte at most, and nothing
// waits for a FIFO's other end (what is written to one goes nowhere).
TEST(VxhostTest, DevicesAndFifosAreReadForOneRecordAtMost) {
  TempDir dir;
  alarm(20);  // a read without end ends the test instead of hanging it
  ASSERT_EQ(symlink("/dev/zero", (dir.path() + "/PCEDOOR.DA0").c_str()), 0);
  Result shown = Vxhost({"show", dir.path() + "/PCEDOOR.DA0"});
  EXPECT_EQ(shown.code, 0) << shown.err;
  EXPECT_NE(shown.out.find("drop file, 1705 bytes read (not a regular file"), std::string::npos)
      << shown.out;
  EXPECT_EQ(Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--time-left", "5"}).code, 0);
  ASSERT_EQ(mkfifo((dir.path() + "/PCEDOOR.DA1").c_str(), 0644), 0);
  Result fifo = Vxhost({"drop", dir.path() + "/PCEDOOR.DA1", "--time-left", "5"});
  EXPECT_EQ(fifo.code, 0) << fifo.err;
  struct stat info;
  ASSERT_EQ(lstat((dir.path() + "/PCEDOOR.DA1").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  alarm(0);
}

// A file that cannot be made for want of a directory names the first directory missing on
// its way (or the file that stands where a directory should).
TEST(VxhostTest, NamesTheMissingDirectory) {
  TempDir dir;
  dir.Write("FILE", "x");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"node", dir.path() + "/BBS/NODE", "1"},
       dir.path() + "/BBS/NODE/PCEDOOR.DA1: cannot be written: the directory " + dir.path() +
           "/BBS does not exist"},
      {{"drop", dir.path() + "/FILE/PCEDOOR.DA0"},
       dir.path() + "/FILE/PCEDOOR.DA0: cannot be written: " + dir.path() +
           "/FILE is not a directory"},
      {{"config", dir.path() + "/EXPRESS.CF0", "--size", "1"}, ""},
  };
  for (const auto& c : cases) {
    const Result r = Vxhost(c.args);
    EXPECT_EQ(r.code, c.message.empty() ? 0 : 1) << r.err;
    EXPECT_EQ(r.err, c.message.empty() ? "" : "vxhost: " + c.message + "\n");
  }
}

// The exit levels, as pcetrans has them: 2 wrong usage, 1 a file that cannot be read or
// written. Under a file-size limit the failure is reported, the old file stays, and
// nothing is left beside it.
TEST(VxhostTest, BuiltProgramExitLevelsAndAFileSizeLimit) {
  TempDir dir;
  dir.Write("PCEDOOR.DA0", std::string(100, 'x'));
  const std::string vxhost = VXHOST_BIN;
  struct Case {
    std::string command;
    int level;
  };
  const Case cases[] = {
      {vxhost + " frobnicate", 2},
      {vxhost + " drop PCEDOOR.DA0 --time-left 99999", 2},
      {vxhost + " show .", 2},
      {"mkdir -p EXPRESS.CF0; " + vxhost + " show EXPRESS.CF0", 1},
      {"ulimit -f 1; " + vxhost + " drop PCEDOOR.DA0 --time-left 5", 1},
  };
  for (const Case& c : cases) {
    ProgramRun run = RunProgram(dir, {"-c", c.command}, {}, "/bin/sh", 20);
    EXPECT_EQ(run.exitLevel, c.level) << c.command << "\n" << run.err;
    EXPECT_EQ(run.err.rfind("vxhost: ", 0), 0u) << run.err;
  }
  EXPECT_EQ(dir.Read("PCEDOOR.DA0"), std::string(100, 'x'));
  EXPECT_FALSE(dir.Exists("PCEDOOR.DA0.vxhost-new"));
}

}  // namespace
